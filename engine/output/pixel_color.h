// Colours: records and drawing calls carry COLORREF values (0x00BBGGRR); pixels hold 0x00RRGGBB.
#pragma once

#include <cstdint>

#include "dj_api.h"

namespace velmor::engine {

// The pixel value of a COLORREF: red and blue change places, the high byte is cleared.
constexpr uint32_t pixelColor(DjColor color) {
    return ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

}  // namespace velmor::engine

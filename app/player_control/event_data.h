// Values carried in the data of engine events.
#pragma once

#include <cstdint>

namespace tarvio {

// The tempo event carries whole beats in the low 16 bits and hundredths in the high 16 bits.
inline float bpmFromEventData(int32_t data) {
    const auto bits = static_cast<uint32_t>(data);
    return static_cast<float>(bits & 0xFFFFu) + static_cast<float>(bits >> 16) / 100.0f;
}

}  // namespace tarvio

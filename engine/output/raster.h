// Drawing into a plain pixel array (top row first), as the window system draws into a window:
// everything is cut off at the edges.
#pragma once

#include <cstddef>
#include <cstdint>

#include "window.h"

namespace velmor::engine {

struct PixelView {
    uint32_t *pixels;  // width x height, top row first
    uint32_t width;
    uint32_t height;
};

// Fills the rectangle whose top-left pixel is (x, y) with `pixel`.
void rasterFill(const PixelView &view, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixel);

// Draws the lines joining `points` (Bresenham), each including its start and leaving out its
// end; a pen wider than one pixel puts a penWidth x penWidth square centred on every point.
void rasterLines(const PixelView &view, const LinePoint *points, std::size_t count, int32_t penWidth,
                 uint32_t pixel);

// Puts a bottom-up canvas at the top-left corner of the view.
void rasterCanvas(const PixelView &view, const uint32_t *canvas, uint32_t width, uint32_t height);

}  // namespace velmor::engine

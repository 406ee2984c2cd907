/*
 * Implements the clipped drawing that memory windows use. rasterFill and wide pens go through
 * fillClipped, which clamps a half-open rectangle to the view; rasterLines walks each segment with
 * Bresenham's integer steps and puts each point through plot; rasterCanvas flips a bottom-up
 * canvas into the top-down view. Positions are widened to int64_t so that sums of int32_t
 * positions and sizes cannot overflow.
 */
#include "raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmor::engine {

namespace {

void fillClipped(const PixelView &view, int64_t left, int64_t top, int64_t right, int64_t bottom,
                 uint32_t pixel) {
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, view.width);
    bottom = std::min<int64_t>(bottom, view.height);
    for (int64_t row = top; row < bottom; ++row) {
        uint32_t *line = view.pixels + row * view.width;
        // max(left, right) gives an empty range when the rectangle lies wholly left or right of
        // the view; rows outside it are skipped by the loop bounds.
        std::fill(line + left, line + std::max(left, right), pixel);
    }
}

void plot(const PixelView &view, int64_t x, int64_t y, int32_t penWidth, uint32_t pixel) {
    if (penWidth <= 1) {
        if (x >= 0 && y >= 0 && x < view.width && y < view.height) view.pixels[y * view.width + x] = pixel;
        return;
    }
    // The square spans x - first to x - first + penWidth - 1: pen 3 at x = 10 covers 9 to 11, pen
    // 4 covers 8 to 11.
    const int64_t first = penWidth / 2;
    fillClipped(view, x - first, y - first, x - first + penWidth, y - first + penWidth, pixel);
}

void line(const PixelView &view, LinePoint from, LinePoint to, int32_t penWidth, uint32_t pixel) {
    int64_t x = from.x;
    int64_t y = from.y;
    const int64_t dx = std::llabs(int64_t{to.x} - from.x);
    const int64_t dy = -std::llabs(int64_t{to.y} - from.y);
    const int64_t stepX = from.x < to.x ? 1 : -1;
    const int64_t stepY = from.y < to.y ? 1 : -1;
    // error tracks how far the drawn pixel is from the true line; each step checks twice its value
    // against dy and dx to choose an x step, a y step or both.
    int64_t error = dx + dy;
    // When from equals to, the loop never runs and nothing is plotted.
    while (x != to.x || y != to.y) {
        plot(view, x, y, penWidth, pixel);
        const int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

}  // namespace

void rasterFill(const PixelView &view, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t pixel) {
    if (width <= 0 || height <= 0) return;
    // The far edges are summed in 64 bits, so x near INT32_MAX plus a width cannot wrap.
    fillClipped(view, x, y, int64_t{x} + width, int64_t{y} + height, pixel);
}

void rasterLines(const PixelView &view, const LinePoint *points, std::size_t count, int32_t penWidth,
                 uint32_t pixel) {
    // Fewer than two points draw nothing.
    for (std::size_t i = 1; i < count; ++i) line(view, points[i - 1], points[i], penWidth, pixel);
}

void rasterCanvas(const PixelView &view, const uint32_t *canvas, uint32_t width, uint32_t height) {
    const uint32_t rows = std::min(height, view.height);
    const uint32_t columns = std::min(width, view.width);
    for (uint32_t row = 0; row < rows; ++row) {
        // Canvas row height - 1 - row lands on view row row: with height 100, view row 0 comes
        // from canvas row 99.
        const uint32_t *source = canvas + static_cast<std::size_t>(height - 1 - row) * width;
        std::memcpy(view.pixels + static_cast<std::size_t>(row) * view.width, source, columns * sizeof(uint32_t));
    }
}

}  // namespace velmor::engine

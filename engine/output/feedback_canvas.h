// The drawing surface of a display: a bottom-up pixel array of the window's size, the colours
// the display draws with, and the window's device context.
//
// Coordinates count from the bottom-left pixel, x to the right and y upward. Colours come in as
// COLORREF values and are written into the pixels as 0x00RRGGBB. Nothing here allocates after
// construction. Not thread-safe: the display's owner keeps drawing and rebuilding apart.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dj_api.h"
#include "window.h"

namespace velmor::engine {

class CFeedbackCanvas {
public:
    // Takes the window's outer size now and opens its context; a handle that is not a window
    // gives an empty canvas that draws nothing.
    explicit CFeedbackCanvas(uint32_t window);
    CFeedbackCanvas(const CFeedbackCanvas &) = delete;
    CFeedbackCanvas &operator=(const CFeedbackCanvas &) = delete;

    uint32_t width = 0;
    uint32_t height = 0;
    int32_t showPeak = 0;
    DjColor barColor = 0;
    DjColor peakColor = 0;
    DjColor lineColor = 0;
    DjColor backgroundColor = 0;

    // The colours a display takes from its record at each build; the canvas is then cleared.
    void takeBarStyle(int16_t showPeakFlag, DjColor bar, DjColor peak, DjColor background);
    void takeLineStyle(DjColor line, DjColor background);

    // Every pixel takes the background colour.
    void clear();
    // Only inside the canvas.
    void setPixel(uint32_t x, uint32_t y, DjColor color);
    // A rectangle that does not fit entirely is skipped, not clipped.
    void fillRect(uint32_t x, uint32_t y, uint32_t w, uint32_t h, DjColor color);
    // The one way the pixels reach the window: the whole canvas at its top-left corner.
    void copyToWindow();

    // Drawing straight into the window (bypassing the pixels), top-left origin.
    // The background fill of line displays: the window's canvas-sized area.
    void fillWindowWithBackground();
    void drawWindowLines(const LinePoint *points, std::size_t count, int32_t penWidth, DjColor color);

    // The pixel at (x, y) counted from the bottom-left; for tests.
    uint32_t pixel(uint32_t x, uint32_t y) const { return pixels_[static_cast<std::size_t>(y) * width + x]; }

private:
    std::vector<uint32_t> pixels_;
    std::unique_ptr<WindowContext> context_;
};

}  // namespace velmor::engine

// The windows the engine draws its displays into.
//
// A window handle is a 32-bit number: with the high bit set it names a memory window made by
// djCreateMemoryWindow, otherwise an X11 window id on the display named by DISPLAY. Each kind
// has its own back end behind the same few operations; callers never need to know which.
//
// Thread contract: every function may be called from any thread. A window may be closed or
// destroyed at any moment by its owner: drawing into a window that is gone does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dj_api.h"

namespace velmor::engine {

inline constexpr uint32_t kMemoryWindowBit = 0x80000000u;

// A point in window coordinates: x to the right, y downward from the top-left pixel.
struct LinePoint {
    int32_t x;
    int32_t y;
};

// What the engine keeps of a window while a display draws into it (the device context).
// Obtained when a canvas is built, released with the canvas. Colours are COLORREF values.
// No operation allocates.
class WindowContext {
public:
    virtual ~WindowContext() = default;
    // Puts `pixels` (width x height, 0x00RRGGBB, bottom row first) at the window's top-left
    // corner; the part beyond the window is cut off. width and height are the ones the
    // context was opened with.
    virtual void putCanvas(const uint32_t *pixels) = 0;
    // Fills the rectangle whose top-left pixel is (x, y).
    virtual void fillRect(int32_t x, int32_t y, int32_t width, int32_t height, DjColor color) = 0;
    // Joins the points with lines of a pen `penWidth` pixels wide (centred on the line); each
    // line includes its start and leaves out its end, so the last point is not drawn.
    virtual void drawLines(const LinePoint *points, std::size_t count, int32_t penWidth, DjColor color) = 0;
};

// One kind of window: the table of operations a back end provides.
struct WindowBackend {
    bool (*isWindow)(uint32_t window);
    // The outer size (borders included); false when it is not a window.
    bool (*outerSize)(uint32_t window, uint32_t &width, uint32_t &height);
    // A context for drawing a width x height canvas into the window; null when it is not a
    // window.
    std::unique_ptr<WindowContext> (*openContext)(uint32_t window, uint32_t width, uint32_t height);
};

// The back end of the window's kind (chosen by the high bit).
const WindowBackend &windowBackend(uint32_t window);

inline bool isWindow(uint32_t window) { return window != 0 && windowBackend(window).isWindow(window); }

inline bool windowOuterSize(uint32_t window, uint32_t &width, uint32_t &height) {
    return window != 0 && windowBackend(window).outerSize(window, width, height);
}

inline std::unique_ptr<WindowContext> openWindowContext(uint32_t window, uint32_t width, uint32_t height) {
    if (window == 0) return nullptr;
    return windowBackend(window).openContext(window, width, height);
}

}  // namespace velmor::engine

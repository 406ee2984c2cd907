// Bars with falling peak markers, shared by the VU meter and the spectrum.
#pragma once

#include <cstdint>
#include <vector>

#include "feedback_canvas.h"

namespace velmor::engine {

// One bar: a level smoothed over refreshes and a peak marker that holds for four refreshes and
// then falls faster and faster.
struct CLevelBar {
    uint32_t width = 3;
    uint32_t level = 0;
    uint32_t maximum = 64;
    uint32_t fallCounter = 0;
    uint32_t peak = 0;
    uint32_t markerHeight = 3;

    void update(uint32_t value);
};

// A row of equal bars growing from the bottom of a canvas, one pixel apart. Built once for a
// canvas and rebuilt (never resized) with it; drawing allocates nothing.
class CBarGroup {
public:
    CBarGroup(CFeedbackCanvas &canvas, uint32_t count, uint32_t barWidth, uint32_t gap, uint32_t maximum);

    // Bar `index` takes a new value; an index past the last bar is ignored.
    void update(uint32_t index, uint32_t value);
    // Clears the canvas, draws every bar (and its peak when the canvas shows peaks), copies the
    // canvas to the window. A bar that does not fit entirely is not drawn.
    void draw();

    const CLevelBar &bar(uint32_t index) const { return bars_[index]; }
    uint32_t count() const { return static_cast<uint32_t>(bars_.size()); }

private:
    CFeedbackCanvas &canvas_;
    std::vector<CLevelBar> bars_;
    uint32_t barWidth_;
    uint32_t gap_;
};

}  // namespace velmor::engine

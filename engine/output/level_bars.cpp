/*
 * Smooths bar levels and drops peak markers: CLevelBar::update folds each new value into a bar's
 * level and peak, and CBarGroup keeps a fixed row of bars over one canvas, passes values to them
 * by index and draws them left to right before copying the canvas to its window.
 */
#include "level_bars.h"

namespace velmor::engine {

void CLevelBar::update(uint32_t value) {
    if (value > maximum) value = maximum;
    // The level moves half way to the new value: level 20 and value 40 give 30.
    level = (value + level) >> 1;
    if (level >= peak) {
        peak = level;
        fallCounter = 0;
    } else if (peak > fallCounter) {
        // fallCounter >> 2 is 0 for counters 0 to 3, so the peak holds four updates, then drops by
        // 1, 2, and more each step.
        peak -= fallCounter >> 2;
        ++fallCounter;
    } else {
        peak = 0;
    }
}

CBarGroup::CBarGroup(CFeedbackCanvas &canvas, uint32_t count, uint32_t barWidth, uint32_t gap, uint32_t maximum)
    : canvas_(canvas), bars_(count), barWidth_(barWidth), gap_(gap) {
    for (CLevelBar &bar : bars_) {
        bar.width = barWidth;
        bar.maximum = maximum;
    }
}

void CBarGroup::update(uint32_t index, uint32_t value) {
    if (index < bars_.size()) bars_[index].update(value);
}

void CBarGroup::draw() {
    canvas_.clear();
    uint64_t x = 0;
    for (const CLevelBar &bar : bars_) {
        // x is 64-bit, so adding bar widths and gaps cannot wrap around.
        if (x > UINT32_MAX) break;
        const auto column = static_cast<uint32_t>(x);
        canvas_.fillRect(column, 0, barWidth_, bar.level, canvas_.barColor);
        if (canvas_.showPeak != 0) canvas_.fillRect(column, bar.peak, barWidth_, bar.markerHeight, canvas_.peakColor);
        x += uint64_t{barWidth_} + gap_;
    }
    canvas_.copyToWindow();
}

}  // namespace velmor::engine

/*
 * Draws the oscilloscope from the interleaved 16-bit samples the refresh pass stores in `samples`,
 * taking the left sample of each frame for one column. In mode 1 a CDotMemory erases each column's
 * previous dot in the canvas and draws a new one, then the canvas is copied to the window; in any
 * other mode the columns become a polyline drawn straight onto the window after it is filled with
 * the background. rebuild recreates the CDotMemory whenever the canvas is replaced, since it is
 * sized to the canvas width.
 */
#include "oscilloscope.h"

#include <algorithm>

namespace velmor::engine {

namespace {

// The row of a sample: 32767 on row 0, -32768 on the last row.
uint32_t sampleRow(int16_t sample, uint32_t height) {
    // 64-bit arithmetic: with height 100, sample 0 gives (32767 * 100) >> 16 = 49, and -32768
    // gives (65535 * 100) >> 16 = 99, the last row.
    return static_cast<uint32_t>((static_cast<uint64_t>(32767 - sample) * height) >> 16);
}

}  // namespace

CDotMemory::CDotMemory(CFeedbackCanvas &canvas) : canvas_(canvas), previousRows_(canvas.width, kNoRow) {}

void CDotMemory::move(uint32_t column, uint32_t row) {
    if (column >= previousRows_.size()) return;
    canvas_.setPixel(column, previousRows_[column], canvas_.backgroundColor);
    previousRows_[column] = row;
    canvas_.setPixel(column, row, canvas_.lineColor);
}

COscilloscope::COscilloscope(uint32_t window) : CFeedback(window) { rebuild(); }

// Without a canvas this is 0, so the refresh pass reads no samples.
uint32_t COscilloscope::framesWanted() const { return canvas ? std::min(canvas->width, kScopeFrames) : 0; }

void COscilloscope::rebuild() {
    // Reset first because the old CDotMemory refers to the canvas that replaceCanvas is about to
    // replace.
    dots.reset();
    if (!replaceCanvas()) return;
    canvas->takeLineStyle(config.lineColor, config.backgroundColor);
    dots = std::make_unique<CDotMemory>(*canvas);
}

void COscilloscope::show(bool on) {
    visible = on ? 1 : 0;
    if (on) clear();
}

void COscilloscope::clear() { clearWindow(); }

void COscilloscope::refresh() {
    if (visible == 0 || !canvas || !dots) return;
    const uint32_t columns = framesWanted();
    if (config.mode == 1) {
        // Even indexes hold the left channel of each frame.
        for (uint32_t x = 0; x < columns; ++x) dots->move(x, sampleRow(samples[2 * x], canvas->height));
        canvas->copyToWindow();
        return;
    }
    for (uint32_t x = 0; x < columns; ++x) {
        points_[x] = LinePoint{static_cast<int32_t>(x), static_cast<int32_t>(sampleRow(samples[2 * x], canvas->height))};
    }
    canvas->fillWindowWithBackground();
    canvas->drawWindowLines(points_.data(), columns, config.penWidth, canvas->lineColor);
}

}  // namespace velmor::engine

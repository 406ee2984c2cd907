/*
 * Draws the waveform trace. waveformStroke reduces one block of stereo samples to a vertical
 * stroke. refresh draws that stroke at the current x, moves x by a speed-dependent step and wraps
 * it at the canvas width. The window background is refilled each time x is back at 0. setZoom
 * keeps the divisor in step with the zoom.
 */
#include "waveform.h"

#include <algorithm>

namespace velmor::engine {

namespace {

// The scale works in fifteenths of a pixel: S = H x 100 / 6.66667.
constexpr double kUnitsPerRow = 6.66667;
constexpr double kRowsPerUnit = 6.666666666666667;

// Speed 0 or below moves a quarter pixel per refresh, so each column gets four strokes; speed 1
// moves half a pixel, and any higher speed a whole one.
float advance(int16_t speed) {
    if (speed <= 0) return 0.25f;
    return speed == 1 ? 0.5f : 1.0f;
}

}  // namespace

WaveformStroke waveformStroke(const int16_t *samples, uint32_t frames, uint32_t height, int16_t divisor) {
    // Starting at 0 keeps each min at most 0 and each max at least 0, so the stroke always spans
    // the middle row, even for silence.
    int32_t minL = 0, maxL = 0, minR = 0, maxR = 0;
    for (uint32_t k = 0; k < frames; ++k) {
        minL = std::min<int32_t>(minL, samples[2 * k]);
        maxL = std::max<int32_t>(maxL, samples[2 * k]);
        minR = std::min<int32_t>(minR, samples[2 * k + 1]);
        maxR = std::max<int32_t>(maxR, samples[2 * k + 1]);
    }
    const int32_t minA = (minL + minR) / 2;
    const int32_t maxA = (maxL + maxR) / 2;
    // Example: height 100 gives scale 1499 and half 749. With divisor 100 and maxA 10000, top =
    // 649, which gives row 43; with minA -10000, bottom = 849, which gives row 56.
    const auto scale = static_cast<int64_t>(height * 100.0 / kUnitsPerRow);
    const int64_t half = scale / 2;
    const int64_t by = divisor > 0 ? divisor : 1;
    const int64_t top = half + (-maxA) / by;
    const int64_t bottom = half - minA / by;
    WaveformStroke stroke{static_cast<int32_t>(top * kRowsPerUnit / 100.0),
                          static_cast<int32_t>(bottom * kRowsPerUnit / 100.0)};
    // The two points of the stroke never coincide.
    if (stroke.yBottom == stroke.yTop) stroke.yBottom = stroke.yTop + 1;
    return stroke;
}

CWaveform::CWaveform(uint32_t window) : CFeedback(window) { rebuild(); }

void CWaveform::rebuild() {
    if (!replaceCanvas()) return;
    canvas->takeLineStyle(config.lineColor, config.backgroundColor);
}

void CWaveform::show(bool on) {
    visible = on ? 1 : 0;
    position = 0.0f;
    if (on) clear();
}

void CWaveform::clear() { clearWindow(); }

void CWaveform::setZoom(int16_t zoom) {
    config.zoom = zoom;
    // Zoom 200 gives divisor 0, which waveformStroke treats as 1.
    divisor = static_cast<int16_t>(kMaxWaveformZoom - zoom);
}

void CWaveform::refresh() {
    if (visible == 0 || !canvas) return;
    const auto x = static_cast<int32_t>(position);
    // Refilling at x = 0 erases the previous sweep before a new one starts.
    if (x == 0) canvas->fillWindowWithBackground();
    const WaveformStroke stroke = waveformStroke(samples.data(), kWaveformFrames, canvas->height, divisor);
    const LinePoint line[2] = {{x, stroke.yBottom}, {x, stroke.yTop}};
    canvas->drawWindowLines(line, 2, 1, canvas->lineColor);
    position += advance(config.speed);
    // The position wraps once its integer part reaches the width.
    if (static_cast<uint32_t>(position) >= canvas->width) position = 0.0f;
}

}  // namespace velmor::engine

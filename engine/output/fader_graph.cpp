/*
 * Draws the fader graph straight into the window. Two vertical markers stand a tenth of the width
 * in from each side. A fade-out curve runs from near the top to near the bottom, and a fade-in
 * curve runs the other way. Times from the fader configuration are mapped onto the span between
 * the markers, scaled so the later-ending fade reaches the right marker. The graph holds a
 * reference to the configuration, so each draw shows whatever it holds at that moment.
 */
#include "fader_graph.h"

#include <algorithm>

namespace velmor::engine {

namespace {

constexpr float kMarginShare = 0.1f;

// Where a fade's curve turns: its delay, and its delay plus its length (1 ms when it is off).
struct FadeSpan {
    int32_t delay;
    int32_t length;
    bool enabled;
    // A disabled fade still ends 1 ms after its delay and counts toward the total. For example
    // delay 0, disabled, gives 1.
    int64_t end() const { return int64_t{delay} + (enabled ? length : 1); }
};

// A curve from `from` (y) to `to` (y): flat until the fade's start, then the fade, then flat.
void drawCurve(CFeedbackCanvas &canvas, const FadeSpan &fade, int32_t margin, int32_t span, int32_t total,
               int32_t from, int32_t to, int32_t penWidth, DjColor color) {
    const int32_t width = static_cast<int32_t>(canvas.width);
    // Works in 64 bits so span times time cannot overflow. For example span 160, total 2000 and
    // time 500 give 40 pixels.
    const auto share = [&](int32_t time) { return static_cast<int32_t>(int64_t{span} * time / total); };
    const int32_t turn = margin + share(fade.delay);
    // A disabled fade becomes a vertical step at its turn.
    const int32_t end = turn + (fade.enabled ? share(fade.length) : 0);
    // The points are: flat at `from` from the left edge, the ramp, then flat at `to` to the right
    // edge.
    const LinePoint points[] = {{0, from}, {turn, from}, {end, to}, {width, to}};
    canvas.drawWindowLines(points, 4, penWidth, color);
}

}  // namespace

FaderGraphConfig defaultFaderGraphConfig() {
    FaderGraphConfig config{};
    config.fadeOutColor = 0x000000FF;
    config.fadeInColor = 0x0000FF00;
    config.leftMarkerColor = 0x0000FFFF;
    config.rightMarkerColor = 0x00FF00FF;
    config.backgroundColor = 0x00000000;
    config.curvePenWidth = 3;
    config.markerPenWidth = 1;
    return config;
}

// The canvas is built at once; a null window leaves it null, and drawing then does nothing.
CFaderGraph::CFaderGraph(uint32_t windowHandle, const FaderConfig &faderConfig)
    : CFeedback(windowHandle), fader_(faderConfig) {
    build();
}

void CFaderGraph::build() { replaceCanvas(); }

void CFaderGraph::show(bool on) {
    visible = on ? 1 : 0;
    if (on) draw();
    else fillBackground();
}

void CFaderGraph::fillBackground() {
    if (!canvas) return;
    canvas->backgroundColor = config.backgroundColor;
    canvas->fillWindowWithBackground();
}

void CFaderGraph::draw() {
    if (!canvas) return;
    fillBackground();
    const int32_t width = static_cast<int32_t>(canvas->width);
    const int32_t height = static_cast<int32_t>(canvas->height);
    // For example a 200 by 100 window gives margin 20, level 10 and span 160.
    const auto margin = static_cast<int32_t>(static_cast<float>(width) * kMarginShare);
    const auto level = static_cast<int32_t>(static_cast<float>(height) * kMarginShare);

    const LinePoint left[] = {{margin, 0}, {margin, height}};
    const LinePoint right[] = {{width - margin, 0}, {width - margin, height}};
    canvas->drawWindowLines(left, 2, config.markerPenWidth, config.leftMarkerColor);
    canvas->drawWindowLines(right, 2, config.markerPenWidth, config.rightMarkerColor);

    const FadeSpan out{fader_.fadeOutDelay, fader_.fadeOutLength, fader_.fadeOutEnabled != 0};
    const FadeSpan in{fader_.fadeInDelay, fader_.fadeInLength, fader_.fadeInEnabled != 0};
    const auto total = static_cast<int32_t>(std::max(out.end(), in.end()));
    // Zero would divide in share. It is reached, for example, when both fades are enabled with
    // delay and length 0.
    if (total == 0) return;  // a configuration of zeros and negatives has no time to draw
    const int32_t span = width - 2 * margin;
    drawCurve(*canvas, out, margin, span, total, level, height - level, config.curvePenWidth, config.fadeOutColor);
    drawCurve(*canvas, in, margin, span, total, height - level, level, config.curvePenWidth, config.fadeInColor);
}

}  // namespace velmor::engine

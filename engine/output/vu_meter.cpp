/*
 * Draws the VU meter. rebuild makes one bar (mode 1) or two, sized to the canvas. refresh scales
 * the packed left and right levels to canvas rows and updates the bars.
 */
#include "vu_meter.h"

namespace velmor::engine {

namespace {

constexpr uint32_t kTopMargin = 4;

}  // namespace

CVuMeter::CVuMeter(uint32_t window) : CFeedback(window) { rebuild(); }

void CVuMeter::rebuild() {
    bars.reset();
    if (!replaceCanvas()) return;
    canvas->takeBarStyle(config.showPeak, config.barColor, config.peakColor, config.backgroundColor);
    const bool oneBar = config.mode == 1;
    // Two bars share the width minus one, so a width of 41 gives bars 20 wide.
    const uint32_t barWidth = oneBar ? canvas->width - 2 : (canvas->width - 1) >> 1;
    bars = std::make_unique<CBarGroup>(*canvas, oneBar ? 1 : 2, barWidth, 1, canvas->height - kTopMargin);
}

void CVuMeter::show(bool on) {
    visible = on ? 1 : 0;
    if (on) clear();
}

void CVuMeter::clear() { clearCanvas(); }

void CVuMeter::refresh(uint32_t level, uint32_t channels) {
    if (!bars || visible == 0) return;
    // The scaling maps a level of 32768 to the full height: with 60 rows, 32768 gives 60 and 16384
    // gives 30.
    const uint32_t left = (level & 0xFFFFu) * canvas->height >> 15;
    const uint32_t right = (level >> 16) * canvas->height >> 15;
    if (config.mode == 1) {
        bars->update(0, channels == 2 ? (left + right) / 2 : left);
    } else {
        bars->update(0, left);
        // For mono input the right bar stays at zero.
        bars->update(1, channels == 2 ? right : 0);
    }
    bars->draw();
}

}  // namespace velmor::engine

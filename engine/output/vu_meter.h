// The VU meter display (kind 0): the channel level as one bar (both sides averaged) or two bars
// (left, right).
#pragma once

#include <cstdint>
#include <memory>

#include "dj_api.h"
#include "feedback.h"
#include "level_bars.h"

namespace velmor::engine {

inline constexpr VuMeterConfig kDefaultVuMeterConfig{0, 0, 1, 0, 0x0000FF00u, 0x000000FFu, 0x00000000u};

class CVuMeter : public CFeedback {
public:
    explicit CVuMeter(uint32_t window);
    const char *className() const override { return "CVuMeter"; }

    std::unique_ptr<CBarGroup> bars;
    VuMeterConfig config = kDefaultVuMeterConfig;

    // New canvas at the window's size, colours from the record, bars for the new size. Nothing
    // for a null window.
    void rebuild();
    void show(bool on);
    // Background into the canvas and onto the window; the bars keep their values.
    void clear();
    // `level` as the platform gives it (left low 16 bits, right high 16 bits, 0..32768).
    void refresh(uint32_t level, uint32_t channels);
};

}  // namespace velmor::engine

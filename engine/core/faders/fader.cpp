/*
 * Gives a fresh fader its default configuration and builds a fader with its id and player base. It
 * also copies a fader's configuration under the fader's lock and works out the total mixing time
 * from a configuration.
 */
#include "fader.h"

#include <algorithm>

#include "fader_graph.h"

namespace velmor::engine {

FaderConfig defaultFaderConfig() {
    FaderConfig config{};
    config.fadeInEnabled = 1;
    config.fadeOutEnabled = 1;
    config.mixTime = 15000;
    config.fadeOutLength = 5000;
    config.fadeInLength = 3000;
    config.cuePosition = 5000;
    config.fadeInDelay = 0;
    config.fadeOutDelay = 1000;
    config.fadeOutType = 0;
    config.bpmMin = 50.0f;
    config.bpmMax = 220.0f;
    config.reserved = 0;
    config.reserved2 = 1;
    return config;
}

CFader::CFader(int16_t faderId, int16_t base) : id(faderId), playerBase(base) {}

CFader::~CFader() = default;

FaderConfig configOf(const CFader &fader) {
    std::lock_guard lock(fader.mutex);
    return fader.config;
}

// With the defaults: fade-out 1000 + 5000 = 6000, fade-in 0 + 3000 = 3000, so 6000 ms.
int32_t totalMixingTime(const FaderConfig &config) {
    // 64-bit sums: the fields are the caller's and unchecked.
    const int64_t out = int64_t{config.fadeOutDelay} + (config.fadeOutEnabled ? config.fadeOutLength : 1);
    const int64_t in = int64_t{config.fadeInDelay} + (config.fadeInEnabled ? config.fadeInLength : 1);
    return static_cast<int32_t>(std::max(out, in));
}

}  // namespace velmor::engine

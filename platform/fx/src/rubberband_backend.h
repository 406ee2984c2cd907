// The high-quality stretch back end: Rubber Band's finer engine in real-time mode changes
// duration and pitch together, keeping transients in place (a drum hit stays one hit, where
// it belongs) at a higher cost and latency than the standard back end.
#pragma once

#include <memory>
#include <vector>

#include "stretch_backend.h"

namespace RubberBand {
class RubberBandStretcher;
}

namespace velmor::platform::fx {

class RubberBandBackend : public StretchBackend {
public:
    RubberBandBackend(uint32_t sampleRate, uint32_t channels);
    ~RubberBandBackend() override;

    bool liveChange(const StretchRatios &, const StretchRatios &) const override { return true; }
    void start(const StretchRatios &ratios, bool changing) override;
    void set(const StretchRatios &ratios) override;
    void put(const float *frames, int64_t count) override;
    int64_t take(float *out, int64_t frames) override;

private:
    const uint32_t channels_;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
    std::vector<std::vector<float>> planes_;  // one channel each, in and out
    std::vector<float *> pointers_;
    int64_t dropLeft_ = 0;                     // output frames that stand for the start padding
};

}  // namespace velmor::platform::fx

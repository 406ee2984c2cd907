// The standard stretch back end, for its low latency: SoundTouch changes the duration only
// (its own rate stays at 1, so its internal order never switches, which would click), then a
// resampler changes the pitch by resampling. A speed s and a pitch p are a stretch of s / p and
// a resampling by p; each stage runs only when it changes something (a rate change alone is
// resampling only, a tempo change alone stretching only).
#pragma once

#include <vector>

#include <SoundTouch.h>

#include "resampler.h"
#include "stretch_backend.h"

namespace velmor::platform::fx {

class SoundTouchBackend : public StretchBackend {
public:
    SoundTouchBackend(uint32_t sampleRate, uint32_t channels);
    // SoundTouch takes up to SOUNDTOUCH_MAX_CHANNELS, but its anti-alias filter stops the process
    // (an assertion) at that many; one fewer works.
    static bool canStretch(uint32_t channels) { return channels >= 1 && channels < SOUNDTOUCH_MAX_CHANNELS; }

    bool liveChange(const StretchRatios &from, const StretchRatios &to) const override;
    void start(const StretchRatios &ratios) override;
    void set(const StretchRatios &ratios) override;
    void put(const float *frames, int64_t count) override;
    int64_t take(float *out, int64_t frames) override;

private:
    struct Stages {
        bool stretch, resample;
        bool operator==(const Stages &) const = default;
    };
    static Stages stagesOf(const StretchRatios &ratios);
    int64_t takeStretched(float *out, int64_t frames);
    int64_t resample(float *out, int64_t frames);

    const uint32_t channels_;
    soundtouch::SoundTouch stretcher_;
    Resampler resampler_;
    Stages stages_{true, false};
    // What goes into the resampler: the stretcher's output, or the source frames themselves.
    std::vector<float> pending_;
    int64_t pendingBegin_ = 0, pendingEnd_ = 0;
};

}  // namespace velmor::platform::fx

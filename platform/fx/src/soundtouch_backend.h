// The standard stretch back end, for its low latency: SoundTouch changes the duration only
// (its own rate stays at 1, so its internal order never switches, which would click), and a
// resampler changes the pitch by resampling. A speed s and a pitch p are a stretch of s / p and
// a resampling by p; each stage runs only when it changes something (a rate change alone is
// resampling only, a tempo change alone stretching only). A higher pitch is resampled before
// the stretch, a lower one after it: either way the resampler sees the shorter of the two
// signals and the stretcher makes the fewer frames.
//
// A pitch that changes live needs the variable-rate resampler. A back end started for a
// steady pitch runs on the cheaper fixed-ratio one and takes a pitch change by being started
// again (the processor crossfades); started because the controls changed, it takes changes
// live, and once the pitch has stayed put for a while it asks to be started again to go back
// to the cheaper resampler.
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
    void start(const StretchRatios &ratios, bool changing) override;
    void set(const StretchRatios &ratios) override;
    bool wantsRestart() const override;
    void put(const float *frames, int64_t count) override;
    int64_t take(float *out, int64_t frames) override;

private:
    struct Stages {
        bool stretch, resample;
        bool resampleFirst;  // both, the resampling before the stretch
        bool operator==(const Stages &) const = default;
    };
    static Stages stagesOf(const StretchRatios &ratios);
    void resampleInto(const float *frames, int64_t count);
    int64_t resample(float *out, int64_t frames);

    const uint32_t channels_;
    const int64_t settleFrames_;  // output frames at one pitch after which the cheaper resampler is wanted
    soundtouch::SoundTouch stretcher_;
    Resampler resampler_;
    Stages stages_{true, false, false};
    // What goes into the resampler after the stretch: the stretcher's output, or the source
    // frames themselves; and what comes out of it before the stretch.
    std::vector<float> pending_;
    int64_t pendingBegin_ = 0, pendingEnd_ = 0;
    int64_t steadyFrames_ = 0;  // output frames since the pitch last changed
};

}  // namespace velmor::platform::fx

#include "soundtouch_backend.h"

#include <algorithm>
#include <cmath>

namespace velmor::platform::fx {

namespace {

constexpr int64_t kStretchedFrames = 1024;
// What each stage is asked to do at most; beyond, the sound would be meaningless anyway.
constexpr double kMinStretch = 0.01, kMaxStretch = 100.0;
constexpr double kMinResample = 1.0 / 256.0, kMaxResample = 256.0;

double stretchOf(const StretchRatios &r) { return std::clamp(r.speed / r.pitch, kMinStretch, kMaxStretch); }
double resampleOf(const StretchRatios &r) { return 1.0 / std::clamp(r.pitch, kMinResample, kMaxResample); }

}  // namespace

SoundTouchBackend::SoundTouchBackend(uint32_t sampleRate, uint32_t channels)
    : channels_(channels), resampler_(channels), stretched_(static_cast<size_t>(kStretchedFrames) * channels) {
    stretcher_.setChannels(channels);
    stretcher_.setSampleRate(sampleRate);
}

bool SoundTouchBackend::resamples(const StretchRatios &ratios) { return ratios.pitch != 1.0; }

bool SoundTouchBackend::liveChange(const StretchRatios &from, const StretchRatios &to) const {
    return resamples(from) == resamples(to);
}

void SoundTouchBackend::start(const StretchRatios &ratios) {
    stretcher_.clear();
    stretchedBegin_ = stretchedEnd_ = 0;
    resampling_ = resamples(ratios);
    resampler_.start(resampleOf(ratios));
    stretcher_.setTempo(stretchOf(ratios));
}

void SoundTouchBackend::set(const StretchRatios &ratios) {
    stretcher_.setTempo(stretchOf(ratios));
    resampler_.setRatio(resampleOf(ratios));
}

void SoundTouchBackend::put(const float *frames, int64_t count) {
    stretcher_.putSamples(frames, static_cast<unsigned>(count));
}

int64_t SoundTouchBackend::take(float *out, int64_t frames) {
    if (!resampling_) return stretcher_.receiveSamples(out, static_cast<unsigned>(frames));
    return resample(out, frames);
}

int64_t SoundTouchBackend::resample(float *out, int64_t frames) {
    for (;;) {
        if (stretchedBegin_ == stretchedEnd_) {
            stretchedBegin_ = 0;
            stretchedEnd_ = stretcher_.receiveSamples(stretched_.data(), static_cast<unsigned>(kStretchedFrames));
            if (stretchedEnd_ == 0) return 0;
        }
        int64_t used = 0;
        const int64_t made = resampler_.process(stretched_.data() + stretchedBegin_ * channels_,
                                                stretchedEnd_ - stretchedBegin_, &used, out, frames);
        if (made < 0) return -1;
        stretchedBegin_ += used;
        if (made > 0) return made;
    }
}

}  // namespace velmor::platform::fx

#include "soundtouch_backend.h"

#include <algorithm>
#include <cstring>

namespace velmor::platform::fx {

namespace {

// Enough for the largest block the processor feeds.
constexpr int64_t kPendingFrames = 4096;

}  // namespace

SoundTouchBackend::SoundTouchBackend(uint32_t sampleRate, uint32_t channels)
    : channels_(channels), resampler_(channels), pending_(static_cast<size_t>(kPendingFrames) * channels) {
    stretcher_.setChannels(channels);
    stretcher_.setSampleRate(sampleRate);
}

SoundTouchBackend::Stages SoundTouchBackend::stagesOf(const StretchRatios &ratios) {
    return {ratios.speed != ratios.pitch, ratios.pitch != 1.0};
}

bool SoundTouchBackend::liveChange(const StretchRatios &from, const StretchRatios &to) const {
    return stagesOf(from) == stagesOf(to);
}

void SoundTouchBackend::start(const StretchRatios &ratios) {
    stages_ = stagesOf(ratios);
    stretcher_.clear();
    pendingBegin_ = pendingEnd_ = 0;
    resampler_.start(1.0 / ratios.pitch);
    stretcher_.setTempo(ratios.speed / ratios.pitch);
}

void SoundTouchBackend::set(const StretchRatios &ratios) {
    stretcher_.setTempo(ratios.speed / ratios.pitch);
    resampler_.setRatio(1.0 / ratios.pitch);
}

void SoundTouchBackend::put(const float *frames, int64_t count) {
    if (stages_.stretch) {
        stretcher_.putSamples(frames, static_cast<unsigned>(count));
        return;
    }
    // Resampling only: the frames wait for the resampler (it takes all before more come).
    if (pendingBegin_ > 0) {
        std::memmove(pending_.data(), pending_.data() + pendingBegin_ * channels_,
                     static_cast<size_t>((pendingEnd_ - pendingBegin_) * channels_) * sizeof(float));
        pendingEnd_ -= pendingBegin_;
        pendingBegin_ = 0;
    }
    const int64_t n = std::min(count, kPendingFrames - pendingEnd_);
    std::memcpy(pending_.data() + pendingEnd_ * channels_, frames, static_cast<size_t>(n * channels_) * sizeof(float));
    pendingEnd_ += n;
}

int64_t SoundTouchBackend::take(float *out, int64_t frames) {
    if (!stages_.resample) return stretcher_.receiveSamples(out, static_cast<unsigned>(frames));
    return resample(out, frames);
}

int64_t SoundTouchBackend::resample(float *out, int64_t frames) {
    for (;;) {
        if (pendingBegin_ == pendingEnd_) {
            if (!stages_.stretch) return 0;
            pendingBegin_ = 0;
            pendingEnd_ = stretcher_.receiveSamples(pending_.data(), static_cast<unsigned>(kPendingFrames));
            if (pendingEnd_ == 0) return 0;
        }
        int64_t used = 0;
        const int64_t made = resampler_.process(pending_.data() + pendingBegin_ * channels_, pendingEnd_ - pendingBegin_,
                                                &used, out, frames);
        if (made < 0) return -1;
        pendingBegin_ += used;
        if (made > 0) return made;
    }
}

}  // namespace velmor::platform::fx

/*
 * Splits a speed and a pitch into a SoundTouch tempo of speed / pitch and a resampling by 1 /
 * pitch, with stagesOf choosing which stages run and in what order. put routes input and take
 * pulls output along that order, and pending_ holds the frames between the two stages in whichever
 * direction they flow. steadyFrames_ counts output since the resampler's ratio last changed and
 * drives wantsRestart.
 */
#include "soundtouch_backend.h"

#include <algorithm>
#include <cstring>

namespace velmor::platform::fx {

namespace {

// Enough for the largest block the processor feeds.
constexpr int64_t kPendingFrames = 4096;
// How long a pitch stays put before the variable-rate resampler gives way to the fixed one.
constexpr double kSettleSeconds = 1.0;

}  // namespace

SoundTouchBackend::SoundTouchBackend(uint32_t sampleRate, uint32_t channels)
    : channels_(channels), settleFrames_(static_cast<int64_t>(kSettleSeconds * sampleRate)), resampler_(channels),
      pending_(static_cast<size_t>(kPendingFrames) * channels) {
    stretcher_.setChannels(channels);
    stretcher_.setSampleRate(sampleRate);
    // Its own rate stays at 1: its anti-alias filter would only colour the sound and cost time.
    stretcher_.setSetting(SETTING_USE_AA_FILTER, 0);
}

SoundTouchBackend::Stages SoundTouchBackend::stagesOf(const StretchRatios &ratios) {
    // The tempo speed / pitch is 1 when speed equals pitch. Speed 1.5 with pitch 1.5 is resampling
    // only; speed 1.2 with pitch 1 is stretching only.
    const bool stretch = ratios.speed != ratios.pitch, resample = ratios.pitch != 1.0;
    return {stretch, resample, stretch && ratios.pitch > 1.0};
}

bool SoundTouchBackend::liveChange(const StretchRatios &from, const StretchRatios &to) const {
    // A pitch changes live only on the variable-rate resampler. A change that turns a stage on or
    // off, or flips their order, needs a start.
    return stagesOf(from) == stagesOf(to) && (from.pitch == to.pitch || resampler_.variable());
}

void SoundTouchBackend::start(const StretchRatios &ratios, bool changing) {
    stages_ = stagesOf(ratios);
    stretcher_.clear();
    pendingBegin_ = pendingEnd_ = 0;
    steadyFrames_ = 0;
    // With speed 1 and pitch 2, the resampler makes 0.5 output frames per input frame and the
    // tempo is 0.5. The stretch doubles the length back, so the sound comes out an octave up at
    // the same duration.
    resampler_.start(1.0 / ratios.pitch, changing);
    stretcher_.setTempo(ratios.speed / ratios.pitch);
}

void SoundTouchBackend::set(const StretchRatios &ratios) {
    stretcher_.setTempo(ratios.speed / ratios.pitch);
    // A tempo-only change leaves steadyFrames_ running, so it does not put off the return to the
    // fixed resampler.
    if (1.0 / ratios.pitch == resampler_.ratio()) return;
    resampler_.setRatio(1.0 / ratios.pitch);
    steadyFrames_ = 0;
}

bool SoundTouchBackend::wantsRestart() const {
    return stages_.resample && resampler_.variable() && steadyFrames_ >= settleFrames_;
}

void SoundTouchBackend::put(const float *frames, int64_t count) {
    if (stages_.resampleFirst) {
        resampleInto(frames, count);
        return;
    }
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

void SoundTouchBackend::resampleInto(const float *frames, int64_t count) {
    for (int64_t done = 0; done < count;) {
        int64_t used = 0;
        const int64_t made = resampler_.process(frames + done * channels_, count - done, &used, pending_.data(), kPendingFrames);
        // Stops on failure, or when the resampler neither takes nor makes frames, which would
        // otherwise loop forever.
        if (made < 0 || (made == 0 && used == 0)) return;
        stretcher_.putSamples(pending_.data(), static_cast<unsigned>(made));
        done += used;
    }
}

int64_t SoundTouchBackend::take(float *out, int64_t frames) {
    const int64_t got = !stages_.resample || stages_.resampleFirst
                            ? stretcher_.receiveSamples(out, static_cast<unsigned>(frames))
                            : resample(out, frames);
    if (got > 0) steadyFrames_ += got;
    return got;
}

int64_t SoundTouchBackend::resample(float *out, int64_t frames) {
    for (;;) {
        if (pendingBegin_ == pendingEnd_) {
            // With resampling only, pending_ is filled by put, so an empty pending_ means more
            // input is needed.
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
        // An output of 0 goes round again: the used frames are gone from pending_, and once
        // pending_ is empty a new batch is taken from the stretcher.
        if (made > 0) return made;
    }
}

}  // namespace velmor::platform::fx

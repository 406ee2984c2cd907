/*
 * Feeds Rubber Band's real-time stretcher by splitting interleaved frames into one plane per
 * channel, in chunks no larger than the process size it was given, and interleaves what it
 * retrieves. start resets the stretcher, feeds it its preferred silent start pad, and then
 * discards as many output frames as its start delay, so that output frame 0 stands for source
 * frame 0.
 */
#include "rubberband_backend.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>

namespace velmor::platform::fx {

namespace {

constexpr int64_t kPlaneFrames = 2048;

}  // namespace

using RubberBand::RubberBandStretcher;

RubberBandBackend::RubberBandBackend(uint32_t sampleRate, uint32_t channels)
    : channels_(channels),
      stretcher_(std::make_unique<RubberBandStretcher>(
          sampleRate, channels, RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFiner)),
      planes_(channels, std::vector<float>(kPlaneFrames)),
      pointers_(channels) {
    stretcher_->setMaxProcessSize(kPlaneFrames);
    for (uint32_t c = 0; c < channels; ++c) pointers_[c] = planes_[c].data();
}

RubberBandBackend::~RubberBandBackend() = default;

void RubberBandBackend::start(const StretchRatios &ratios, bool /*changing*/) {
    stretcher_->reset();
    set(ratios);
    // Padded at the start so that the first source frame comes out whole, and the output that
    // stands for the padding dropped, so that output frames line up with source frames.
    for (auto &plane : planes_) std::fill(plane.begin(), plane.end(), 0.0f);
    // Fed in chunks of kPlaneFrames: a pad of 5000 goes in as 2048, 2048 and 904 zeroed frames.
    for (int64_t pad = static_cast<int64_t>(stretcher_->getPreferredStartPad()); pad > 0; pad -= kPlaneFrames)
        stretcher_->process(pointers_.data(), static_cast<size_t>(std::min(pad, kPlaneFrames)), false);
    dropLeft_ = static_cast<int64_t>(stretcher_->getStartDelay());
}

void RubberBandBackend::set(const StretchRatios &ratios) {
    // The time ratio scales duration, so speed 2 (two source frames per output frame) becomes 0.5.
    stretcher_->setTimeRatio(1.0 / ratios.speed);
    stretcher_->setPitchScale(ratios.pitch);
}

void RubberBandBackend::put(const float *frames, int64_t count) {
    for (int64_t at = 0; at < count; at += kPlaneFrames) {
        const int64_t n = std::min(kPlaneFrames, count - at);
        for (int64_t f = 0; f < n; ++f)
            for (uint32_t c = 0; c < channels_; ++c) planes_[c][static_cast<size_t>(f)] = frames[(at + f) * channels_ + c];
        stretcher_->process(pointers_.data(), static_cast<size_t>(n), false);
    }
}

int64_t RubberBandBackend::take(float *out, int64_t frames) {
    for (;;) {
        const int available = stretcher_->available();
        if (available <= 0) return 0;
        // While dropping, n also stops at dropLeft_, so that no frame meant for the caller is
        // dropped. With dropLeft_ at 100 and 512 wanted, 100 are retrieved and discarded, and the
        // next pass delivers up to 512.
        const int64_t n = std::min<int64_t>({frames, available, kPlaneFrames, dropLeft_ > 0 ? dropLeft_ : kPlaneFrames});
        stretcher_->retrieve(pointers_.data(), static_cast<size_t>(n));
        if (dropLeft_ > 0) {
            dropLeft_ -= n;
            continue;
        }
        for (int64_t f = 0; f < n; ++f)
            for (uint32_t c = 0; c < channels_; ++c) out[f * channels_ + c] = planes_[c][static_cast<size_t>(f)];
        return n;
    }
}

}  // namespace velmor::platform::fx

#include "resampler.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace velmor::platform::fx {

namespace {

// The largest input-to-output ratio the filters are laid out for; larger ones still work.
constexpr double kDesignRatio = 16.0;
// Output frames over which a new ratio is reached.
constexpr size_t kGlideFrames = 256;

}  // namespace

Resampler::Resampler(uint32_t channels) {
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, SOXR_VR);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    state_ = soxr_create(kDesignRatio, 1.0, channels, &error, nullptr, &quality, &runtime);
    if (!state_) throw std::bad_alloc();
}

Resampler::~Resampler() { soxr_delete(state_); }

void Resampler::start(double ratio) {
    soxr_clear(state_);
    ratio_ = ratio;
    soxr_set_io_ratio(state_, 1.0 / ratio, 0);
}

void Resampler::setRatio(double ratio) {
    if (ratio == ratio_) return;
    ratio_ = ratio;
    soxr_set_io_ratio(state_, 1.0 / ratio, kGlideFrames);
}

int64_t Resampler::process(const float *in, int64_t inFrames, int64_t *used, float *out, int64_t outFrames) {
    // No more input than the output asked for needs: the resampler takes in all it is given,
    // and what it holds beyond that only grows.
    inFrames = std::min<int64_t>(inFrames, static_cast<int64_t>(std::ceil(static_cast<double>(outFrames) / ratio_)) + 1);
    size_t consumed = 0, made = 0;
    if (soxr_process(state_, in, static_cast<size_t>(inFrames), &consumed, out, static_cast<size_t>(outFrames), &made))
        return -1;
    *used = static_cast<int64_t>(consumed);
    return static_cast<int64_t>(made);
}

}  // namespace velmor::platform::fx

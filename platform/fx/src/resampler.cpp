#include "resampler.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace velmor::platform::fx {

namespace {

// The largest input-to-output ratio the variable filters are laid out for; larger ones still work.
constexpr double kDesignRatio = 16.0;
// Output frames over which a new ratio is reached.
constexpr size_t kGlideFrames = 256;

soxr_t create(double inRate, double outRate, uint32_t channels, unsigned long flags) {
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, flags);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_t state = soxr_create(inRate, outRate, channels, &error, nullptr, &quality, &runtime);
    if (!state) throw std::bad_alloc();
    return state;
}

}  // namespace

Resampler::Resampler(uint32_t channels) : channels_(channels), variable_(create(kDesignRatio, 1.0, channels, SOXR_VR)) {
    active_ = variable_;
}

Resampler::~Resampler() {
    soxr_delete(variable_);
    soxr_delete(fixed_);
}

void Resampler::start(double ratio, bool variable) {
    ratio_ = ratio;
    if (variable) {
        active_ = variable_;
        soxr_clear(variable_);
        soxr_set_io_ratio(variable_, 1.0 / ratio, 0);
        return;
    }
    if (fixed_ && fixedRatio_ == ratio) {
        soxr_clear(fixed_);
    } else {
        soxr_t made = create(1.0, ratio, channels_, 0);
        soxr_delete(fixed_);
        fixed_ = made;
        fixedRatio_ = ratio;
    }
    active_ = fixed_;
}

void Resampler::setRatio(double ratio) {
    if (ratio == ratio_ || !variable()) return;
    ratio_ = ratio;
    soxr_set_io_ratio(variable_, 1.0 / ratio, kGlideFrames);
}

int64_t Resampler::process(const float *in, int64_t inFrames, int64_t *used, float *out, int64_t outFrames) {
    // No more input than the output asked for needs: the resampler takes in all it is given,
    // and what it holds beyond that only grows.
    inFrames = std::min<int64_t>(inFrames, static_cast<int64_t>(std::ceil(static_cast<double>(outFrames) / ratio_)) + 1);
    size_t consumed = 0, made = 0;
    if (soxr_process(active_, in, static_cast<size_t>(inFrames), &consumed, out, static_cast<size_t>(outFrames), &made))
        return -1;
    *used = static_cast<int64_t>(consumed);
    return static_cast<int64_t>(made);
}

}  // namespace velmor::platform::fx

// The resampling stage of the standard stretcher: changes the rate of a stream by a ratio.
// Over libsoxr, flat to 20 kHz at 44.1 kHz. A steady ratio runs on its fixed-ratio resampler,
// about three times cheaper; a ratio that changes live runs on its variable-rate one, which
// glides to a new ratio instead of jumping (bench_tempo_streams measures both).
#pragma once

#include <cstdint>

#include <soxr.h>

namespace velmor::platform::fx {

// Thread contract: one thread at a time (the render thread).
class Resampler {
public:
    explicit Resampler(uint32_t channels);
    ~Resampler();
    Resampler(const Resampler &) = delete;
    Resampler &operator=(const Resampler &) = delete;

    // Drops what it holds and starts at `ratio` (output frames per input frame): `variable`
    // for a ratio that may change live, otherwise on the fixed-ratio resampler (made here when
    // the ratio is new, so this may allocate).
    void start(double ratio, bool variable);
    bool variable() const { return active_ == variable_; }
    double ratio() const { return ratio_; }
    // Glides to `ratio` over a short stretch of output; variable only.
    void setRatio(double ratio);

    // Consumes up to `inFrames` (`*used` tells how many) and makes up to `outFrames`.
    // Returns the frames made, -1 on failure.
    int64_t process(const float *in, int64_t inFrames, int64_t *used, float *out, int64_t outFrames);

private:
    const uint32_t channels_;
    soxr_t variable_ = nullptr;
    soxr_t fixed_ = nullptr;
    double fixedRatio_ = 0.0;  // the ratio `fixed_` was made for
    soxr_t active_ = nullptr;
    double ratio_ = 1.0;
};

}  // namespace velmor::platform::fx

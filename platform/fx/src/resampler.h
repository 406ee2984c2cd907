// The resampling stage of the standard stretcher: changes the rate of a stream by a ratio
// that may change live, gliding to a new ratio instead of jumping. Over libsoxr's variable-rate
// resampler: flat to 20 kHz at 44.1 kHz, and cheaper than the alternatives measured beside it
// (bench_tempo_streams).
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

    // Drops what it holds and starts at `ratio` (output frames per input frame).
    void start(double ratio);
    // Glides to `ratio` over a short stretch of output.
    void setRatio(double ratio);

    // Consumes up to `inFrames` (`*used` tells how many) and makes up to `outFrames`.
    // Returns the frames made, -1 on failure.
    int64_t process(const float *in, int64_t inFrames, int64_t *used, float *out, int64_t outFrames);

private:
    soxr_t state_ = nullptr;
    double ratio_ = 1.0;
};

}  // namespace velmor::platform::fx

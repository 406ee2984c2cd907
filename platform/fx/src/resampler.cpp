#include "resampler.h"

#include <new>

namespace velmor::platform::fx {

Resampler::Resampler(uint32_t channels) {
    int error = 0;
    state_ = src_new(SRC_SINC_FASTEST, static_cast<int>(channels), &error);
    if (!state_) throw std::bad_alloc();
}

Resampler::~Resampler() { src_delete(state_); }

void Resampler::start(double ratio) {
    src_reset(state_);
    ratio_ = ratio;
}

int64_t Resampler::process(const float *in, int64_t inFrames, int64_t *used, float *out, int64_t outFrames) {
    SRC_DATA data{};
    data.data_in = in;
    data.input_frames = static_cast<long>(inFrames);
    data.data_out = out;
    data.output_frames = static_cast<long>(outFrames);
    data.src_ratio = ratio_;
    if (src_process(state_, &data) != 0) return -1;
    *used = data.input_frames_used;
    return data.output_frames_gen;
}

}  // namespace velmor::platform::fx

/*
 * Averages every frame of the inner source's channels into one sample; for example, stereo 0.5 and
 * -0.25 give 0.125.
 */
#include "mono_downmix.h"

namespace velmor::platform {

int64_t MonoDownmix::read(float *out, int64_t frames) {
    const uint32_t channels = inner_->channelCount();
    const size_t needed = static_cast<size_t>(frames) * channels;
    // The scratch buffer only grows, so repeated reads of the same size allocate once. A negative
    // count from the inner read skips the loop and is passed on.
    if (scratch_.size() < needed) scratch_.resize(needed);
    const int64_t got = inner_->read(scratch_.data(), frames);
    const float scale = 1.0f / static_cast<float>(channels);
    for (int64_t f = 0; f < got; ++f) {
        const float *frame = scratch_.data() + f * channels;
        float sum = 0.0f;
        for (uint32_t c = 0; c < channels; ++c) sum += frame[c];
        out[f] = sum * scale;
    }
    return got;
}

std::unique_ptr<Source> applyMonoFlag(std::unique_ptr<Source> source, uint32_t flags) {
    if (!(flags & VP_SAMPLE_MONO) || source->channelCount() <= 1) return source;
    return std::make_unique<MonoDownmix>(std::move(source));
}

}  // namespace velmor::platform

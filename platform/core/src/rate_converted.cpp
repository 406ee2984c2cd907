#include "rate_converted.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace velmor::platform {

namespace {
// Frames read from the inner source at a time: few, as a source that follows live controls
// (a tempo stream) makes what it is asked for with the controls of that moment.
constexpr size_t kInputFrames = 256;
}

RateConverted::RateConverted(Source &inner, uint32_t outRate)
    : inner_(inner),
      inRate_(inner.sampleRate()),
      outRate_(outRate),
      channels_(std::max<uint32_t>(1, inner.channelCount())),
      input_(kInputFrames * channels_) {
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(static_cast<double>(inRate_), static_cast<double>(outRate_), channels_, &error, nullptr,
                        &quality, &runtime);
    if (!soxr_) throw std::bad_alloc();
}

RateConverted::~RateConverted() { soxr_delete(soxr_); }

bool RateConverted::restartedIf(bool moved) {
    if (!moved) return false;
    soxr_clear(soxr_);
    inputAt_ = inputHeld_ = 0;
    innerEnded_ = innerFailed_ = false;
    return true;
}

bool RateConverted::refill() {
    if (inputHeld_ > 0 || innerEnded_) return true;
    const int64_t got = inner_.read(input_.data(), static_cast<int64_t>(kInputFrames));
    if (got > 0) {
        inputAt_ = 0;
        inputHeld_ = static_cast<size_t>(got);
        return true;
    }
    if (got == 0 && inner_.stalled()) return false;
    // The end (or a read error): what the filter holds still comes out, then the end.
    innerEnded_ = true;
    innerFailed_ = got < 0;
    return true;
}

int64_t RateConverted::read(float *out, int64_t frames) {
    int64_t made = 0;
    while (made < frames) {
        if (!refill()) break;
        const size_t wanted = static_cast<size_t>(frames - made);
        // No more input than this output needs: the filter keeps whatever it is given.
        const size_t offered = std::min(inputHeld_, static_cast<size_t>(std::ceil(static_cast<double>(wanted) *
                                                                                      inRate_ / outRate_)) + 1);
        const float *in = innerEnded_ ? nullptr : input_.data() + inputAt_ * channels_;  // null: flush
        size_t used = 0, given = 0;
        if (soxr_process(soxr_, in, offered, &used, out + made * channels_, wanted, &given)) return made > 0 ? made : -1;
        inputAt_ += used;
        inputHeld_ -= used;
        made += static_cast<int64_t>(given);
        if (innerEnded_ && given == 0) break;  // flushed
    }
    if (made == 0 && innerFailed_) return -1;
    return made;
}

std::unique_ptr<Source> convertedFor(Source &source, uint32_t deviceRate) {
    const uint32_t rate = source.sampleRate();
    if (rate == 0 || deviceRate == 0 || rate == deviceRate) return nullptr;
    return std::make_unique<RateConverted>(source, deviceRate);
}

}  // namespace velmor::platform

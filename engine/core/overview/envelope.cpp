/*
 * Summarises interleaved 16-bit audio as a minimum and maximum per fixed-size bin of frames, then
 * resamples those bins into any number of min/max pairs scaled to -1..1. add closes a bin every
 * framesPerBin_ frames; finish must follow the last add to keep a partly filled bin. reduce only
 * reads the two vectors.
 */
#include "envelope.h"

#include <algorithm>

namespace velmor::engine {

namespace {
constexpr float kFullScale = 32768.0f;
}  // namespace

// A bin size of 0 becomes 1, so the counter in add always reaches it and bins always close.
Envelope::Envelope(uint32_t framesPerBin) : framesPerBin_(std::max<uint32_t>(framesPerBin, 1)) {}

void Envelope::add(const int16_t *samples, std::size_t count, uint32_t channels) {
    channels = std::max<uint32_t>(channels, 1);
    // A trailing partial frame is skipped: count 7 with 2 channels reads 3 frames.
    for (std::size_t i = 0; i + channels <= count; i += channels) {
        // The first frame of a bin seeds both extremes, so values from the previous bin never leak
        // in.
        if (framesInBin_ == 0) low_ = high_ = samples[i];
        for (uint32_t c = 0; c < channels; ++c) {
            low_ = std::min(low_, samples[i + c]);
            high_ = std::max(high_, samples[i + c]);
        }
        if (++framesInBin_ == framesPerBin_) finish();
    }
}

void Envelope::finish() {
    // An empty bin pushes nothing, so calling finish twice adds no extra bin.
    if (framesInBin_ == 0) return;
    minima_.push_back(low_);
    maxima_.push_back(high_);
    framesInBin_ = 0;
}

void Envelope::reduce(std::size_t points, float *out) const {
    const std::size_t n = minima_.size();
    for (std::size_t p = 0; p < points; ++p) {
        if (n == 0) {
            out[2 * p] = out[2 * p + 1] = 0.0f;
            continue;
        }
        // Stretches [first, last) belong to point p; at least one.
        const std::size_t first = std::min(p * n / points, n - 1);
        // For example, n=10 and points=3 gives [0,3), [3,6), [6,10). With n=3 and points=6, points
        // 0 and 1 both get [0,1).
        const std::size_t last = std::max((p + 1) * n / points, first + 1);
        const auto low = *std::min_element(minima_.begin() + static_cast<std::ptrdiff_t>(first),
                                           minima_.begin() + static_cast<std::ptrdiff_t>(last));
        const auto high = *std::max_element(maxima_.begin() + static_cast<std::ptrdiff_t>(first),
                                            maxima_.begin() + static_cast<std::ptrdiff_t>(last));
        // Dividing by 32768 maps -32768 to exactly -1, while 32767 gives just under 1.
        out[2 * p] = static_cast<float>(low) / kFullScale;
        out[2 * p + 1] = static_cast<float>(high) / kFullScale;
    }
}

}  // namespace velmor::engine

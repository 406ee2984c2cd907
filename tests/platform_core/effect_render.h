// Renders signals through channel effects and measures what comes out: the pieces the effect
// tests share.
#pragma once

#include <cstdint>
#include <vector>

#include "velmor/platform.h"
#include "velmor/source.h"

namespace velmor::test {

constexpr uint32_t kEffectRate = 44100;

// A source over fixed interleaved samples.
class SamplesSource : public platform::Source {
public:
    SamplesSource(std::vector<float> samples, uint32_t channels, uint32_t rate = kEffectRate)
        : samples_(std::move(samples)), channels_(channels), rate_(rate) {}
    uint32_t sampleRate() const override { return rate_; }
    uint32_t channelCount() const override { return channels_; }
    uint32_t channelType() const override { return VP_CTYPE_STREAM; }
    int64_t read(float *out, int64_t frames) override;
    bool seek(uint64_t frame) override;
    int64_t lengthFrames() const override { return static_cast<int64_t>(samples_.size() / channels_); }

private:
    std::vector<float> samples_;
    uint32_t channels_, rate_;
    uint64_t position_ = 0;
};

// A decoding channel over `samples`.
VpHandle makeDecoder(std::vector<float> samples, uint32_t channels);
// Everything left in a decoding channel, as floats of its 16-bit sample data.
std::vector<float> drain(VpHandle decoder, uint32_t channels, int64_t frames = -1);
// `samples` through one effect of `type` (with `params`, or its defaults when null).
std::vector<float> throughEffect(const std::vector<float> &samples, uint32_t channels, uint32_t type,
                                 const void *params);

// Signals, interleaved over `channels`.
std::vector<float> tone(double hz, double seconds, double amplitude, uint32_t channels = 2);
std::vector<float> silenceOf(double seconds, uint32_t channels = 2);
std::vector<float> joined(std::vector<float> a, const std::vector<float> &b);

// Channel `c` of interleaved samples, frames [begin, end).
std::vector<float> side(const std::vector<float> &samples, uint32_t channels, uint32_t c, size_t begin = 0,
                        size_t end = SIZE_MAX);
// Amplitude of the `hz` component of a mono signal (Goertzel over the whole span).
double amplitudeAt(const std::vector<float> &mono, double hz, uint32_t rate = kEffectRate);
// Decay time to -60 dB in seconds of a mono tail that starts at `from`: a straight-line fit of
// its 10 ms levels in dB between 5 and 35 dB below the loudest.
double decaySeconds(const std::vector<float> &mono, size_t from, uint32_t rate = kEffectRate);

}  // namespace velmor::test

/*
 * Implements the helpers the effect tests share. A SamplesSource holds fixed interleaved samples,
 * makeDecoder wraps it in a decoding channel, and drain pulls that channel's 16-bit data back out
 * as floats. throughEffect chains these: decoder, then one effect set on it with optional
 * parameters, then drain, then freeing the decoder. The rest builds test signals (tones, silence,
 * joins, one channel of a signal) and measures output: the amplitude at one frequency, and a decay
 * time from a straight-line fit of 10 ms levels.
 */
#include "effect_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velmor::test {

// Copies the smaller of the request and the frames left, counting position in frames and indexing
// samples at position * channels; at the end it returns 0. Example: 10 samples over 2 channels is
// 5 frames, so at position 3 a read of 4 frames gives 2.
int64_t SamplesSource::read(float *out, int64_t frames) {
    const uint64_t total = samples_.size() / channels_;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(frames), total - position_);
    std::copy_n(samples_.begin() + static_cast<ptrdiff_t>(position_ * channels_), n * channels_, out);
    position_ += n;
    return static_cast<int64_t>(n);
}

// The end itself (frame equal to the frame count) is a valid position; only frames past it fail.
bool SamplesSource::seek(uint64_t frame) {
    if (frame > samples_.size() / channels_) return false;
    position_ = frame;
    return true;
}

VpHandle makeDecoder(std::vector<float> samples, uint32_t channels) {
    return platform::createChannel(std::make_unique<SamplesSource>(std::move(samples), channels), VP_STREAM_DECODE);
}

// With frames negative it reads until the channel reports an error or nothing more; otherwise it
// stops once frames * channels samples are collected. `want` counts samples and the request is
// twice that in bytes: for 5000 stereo frames it asks 8192 samples, then the remaining 1808.
std::vector<float> drain(VpHandle decoder, uint32_t channels, int64_t frames) {
    std::vector<float> out;
    std::vector<int16_t> block(4096 * channels);
    while (frames < 0 || static_cast<int64_t>(out.size()) < frames * channels) {
        size_t want = block.size();
        if (frames >= 0) want = std::min<size_t>(want, static_cast<size_t>(frames) * channels - out.size());
        const uint32_t got = BASS_ChannelGetData(decoder, block.data(), static_cast<uint32_t>(want * 2));
        // ~0u is the error return and 0 means nothing left; either ends the loop.
        if (got == ~0u || got == 0) break;
        // `got` is in bytes, so got / 2 samples; dividing by 32768 maps the 16-bit range onto [-1,
        // 1).
        for (uint32_t i = 0; i < got / 2; ++i) out.push_back(static_cast<float>(block[i]) / 32768.0f);
    }
    return out;
}

std::vector<float> throughEffect(const std::vector<float> &samples, uint32_t channels, uint32_t type,
                                 const void *params) {
    const VpHandle decoder = makeDecoder(samples, channels);
    EXPECT_NE(decoder, 0u);
    const VpHandle fx = BASS_ChannelSetFX(decoder, type, 0);
    EXPECT_NE(fx, 0u) << "type " << type;
    if (params) {
        EXPECT_TRUE(BASS_FXSetParameters(fx, params)) << "type " << type;
    }
    std::vector<float> out = drain(decoder, channels);
    BASS_StreamFree(decoder);
    return out;
}

// The frame count truncates seconds * rate (0.5 s gives 22050 frames), and every channel of a
// frame gets the same value.
std::vector<float> tone(double hz, double seconds, double amplitude, uint32_t channels) {
    const auto frames = static_cast<size_t>(seconds * kEffectRate);
    std::vector<float> out(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            out[i * channels + c] = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / kEffectRate));
    return out;
}

std::vector<float> silenceOf(double seconds, uint32_t channels) {
    return std::vector<float>(static_cast<size_t>(seconds * kEffectRate) * channels, 0.0f);
}

std::vector<float> joined(std::vector<float> a, const std::vector<float> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `end` is clamped to the frame count, so the SIZE_MAX default means "to the end"; a `begin` at or
// past that gives an empty result.
std::vector<float> side(const std::vector<float> &samples, uint32_t channels, uint32_t c, size_t begin, size_t end) {
    end = std::min(end, samples.size() / channels);
    std::vector<float> out;
    for (size_t i = begin; i < end; ++i) out.push_back(samples[i * channels + c]);
    return out;
}

// Correlates the signal with a cosine and a sine at `hz` and scales the magnitude by 2 / N. For a
// 0.5 amplitude tone spanning whole cycles this comes to about 0.5.
double amplitudeAt(const std::vector<float> &mono, double hz, uint32_t rate) {
    double re = 0, im = 0;
    for (size_t i = 0; i < mono.size(); ++i) {
        const double phase = 2 * M_PI * hz * static_cast<double>(i) / rate;
        re += mono[i] * std::cos(phase);
        im -= mono[i] * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(mono.size());
}

// At 44100 Hz a window is 441 samples. The 1e-30 keeps log10 finite on silence, which then reads
// as -300 dB.
double decaySeconds(const std::vector<float> &mono, size_t from, uint32_t rate) {
    const size_t window = rate / 100;
    std::vector<double> levels;
    for (size_t start = from; start + window <= mono.size(); start += window) {
        double energy = 0;
        for (size_t i = start; i < start + window; ++i) energy += static_cast<double>(mono[i]) * mono[i];
        levels.push_back(10.0 * std::log10(energy / window + 1e-30));
    }
    if (levels.empty()) return 0;
    const size_t loudest = static_cast<size_t>(std::max_element(levels.begin(), levels.end()) - levels.begin());
    const double top = levels[loudest];
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    // The fit starts at the loudest window, skips windows within 5 dB of it and stops at the first
    // window more than 35 dB down; fewer than 3 points give 0.
    for (size_t i = loudest; i < levels.size(); ++i) {
        if (levels[i] > top - 5) continue;
        if (levels[i] < top - 35) break;
        const double x = static_cast<double>(i) * window / rate;
        sx += x, sy += levels[i], sxx += x * x, sxy += x * levels[i], ++n;
    }
    if (n < 3) return 0;
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    // The slope is in dB per second, so -60 / slope is the time to fall 60 dB: -120 dB/s gives 0.5
    // s. A flat or rising tail gives 0.
    return slope < 0 ? -60.0 / slope : 0;
}

}  // namespace velmor::test

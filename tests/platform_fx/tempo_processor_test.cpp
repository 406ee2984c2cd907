// The stretcher offline: duration, pitch and positions of a generated tone under every control.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <fftw3.h>

#include "audio_reader.h"
#include "signal.h"
#include "tempo_processor.h"

namespace velmor::platform::fx {
namespace {

using velmor::test::Audio;
using test::AudioReader;

constexpr int kRate = 44100;

// Renders everything the processor produces, in blocks of `block` frames; `beforeBlock` runs
// before each block with the frames rendered so far.
Audio renderAll(TempoProcessor &processor, int channels, int64_t block = 1024,
                const std::function<void(int64_t)> &beforeBlock = {}) {
    Audio out;
    out.rate = kRate;
    out.channels = channels;
    std::vector<float> buffer(static_cast<size_t>(block * channels));
    for (;;) {
        if (beforeBlock) beforeBlock(out.frames());
        const int64_t got = processor.read(buffer.data(), block);
        if (got <= 0) break;
        out.samples.insert(out.samples.end(), buffer.begin(), buffer.begin() + got * channels);
    }
    return out;
}

struct StretchCase {
    const char *name;
    float tempo, rateFactor, pitch;
    double frequency;  // Hz heard from a 440 Hz tone
    double seconds;    // duration of a 2 s tone
};

class StretchTest : public ::testing::TestWithParam<StretchCase> {};

TEST_P(StretchTest, ToneHasTheExpectedPitchAndDuration) {
    const StretchCase &c = GetParam();
    AudioReader source(velmor::test::sine(440.0, 2.0, kRate, 2));
    TempoControls controls(kRate);
    ASSERT_TRUE(controls.apply(c.tempo, c.rateFactor * kRate, c.pitch));
    TempoProcessor processor(source, kRate, 2, controls);

    const Audio out = renderAll(processor, 2);

    EXPECT_NEAR(out.seconds(), c.seconds, c.seconds * 0.01);
    const auto left = velmor::test::channel(out, 0);
    // The tone itself lasts as long as the output (no silent tail, no cut).
    EXPECT_NEAR(static_cast<double>(velmor::test::lastAbove(left, 0.2f)) / kRate, c.seconds, c.seconds * 0.01);
    const auto middle = velmor::test::channel(out, 1, out.frames() / 5, out.frames() * 4 / 5);
    EXPECT_NEAR(velmor::test::frequency(middle, kRate), c.frequency, c.frequency * 0.005);
    // The position at the end is the source's end.
    EXPECT_EQ(processor.sourceFrameAt(static_cast<uint64_t>(out.frames())), static_cast<uint64_t>(2 * kRate));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, StretchTest,
    ::testing::Values(StretchCase{"unchanged", 0.0f, 1.0f, 0.0f, 440.0, 2.0},
                      StretchCase{"pitch_up_an_octave", 0.0f, 1.0f, 12.0f, 880.0, 2.0},
                      StretchCase{"pitch_down_an_octave", 0.0f, 1.0f, -12.0f, 220.0, 2.0},
                      StretchCase{"tempo_minus_40", -40.0f, 1.0f, 0.0f, 440.0, 2.0 / 0.6},
                      StretchCase{"tempo_plus_40", 40.0f, 1.0f, 0.0f, 440.0, 2.0 / 1.4},
                      // 1.5 x the rate is 7.02 semitones up.
                      StretchCase{"rate_one_and_a_half", 0.0f, 1.5f, 0.0f, 660.0, 2.0 / 1.5},
                      StretchCase{"tempo_and_pitch", -40.0f, 1.0f, 3.0f, 440.0 * std::pow(2.0, 3.0 / 12.0), 2.0 / 0.6},
                      StretchCase{"all_three", 20.0f, 0.8f, -5.0f, 440.0 * 0.8 * std::pow(2.0, -5.0 / 12.0), 2.0 / (1.2 * 0.8)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TempoProcessorTest, MonoAt48kHz) {
    constexpr int kOtherRate = 48000;
    AudioReader source(velmor::test::sine(1000.0, 1.0, kOtherRate, 1));
    TempoControls controls(kOtherRate);
    ASSERT_TRUE(controls.apply(25.0f, kKeepRate, -7.0f));
    TempoProcessor processor(source, kOtherRate, 1, controls);
    Audio out = renderAll(processor, 1);
    out.rate = kOtherRate;
    EXPECT_NEAR(out.seconds(), 1.0 / 1.25, 0.01);
    const auto middle = velmor::test::channel(out, 0, out.frames() / 5, out.frames() * 4 / 5);
    EXPECT_NEAR(velmor::test::frequency(middle, kOtherRate), 1000.0 * std::pow(2.0, -7.0 / 12.0), 3.0);
}

TEST(TempoProcessorTest, PositionFollowsTheSourceThroughASpeedChange) {
    AudioReader source(velmor::test::sine(440.0, 4.0, kRate, 1));
    TempoControls controls(kRate);
    TempoProcessor processor(source, kRate, 1, controls);
    // First second of output at normal speed, the rest at half speed.
    const Audio out = renderAll(processor, 1, 441, [&](int64_t done) {
        if (done == kRate) controls.apply(-50.0f, kKeepRate, kKeepPitch);
    });
    // The stretcher had taken in a little more than a second at the old speed.
    EXPECT_NEAR(out.seconds(), 1.0 + 3.0 / 0.5, 0.15);
    // Halfway through the slow part: 1 s + 1.5 s of source.
    const uint64_t heard = processor.sourceFrameAt(static_cast<uint64_t>(kRate * 4));
    EXPECT_NEAR(static_cast<double>(heard) / kRate, 2.5, 0.1);
    EXPECT_EQ(processor.sourceFrameAt(static_cast<uint64_t>(out.frames())), static_cast<uint64_t>(4 * kRate));
}

// Frames after `from` until the zero-crossing frequency of 20 ms windows stays near `hz`.
int64_t framesUntilFrequency(const std::vector<float> &mono, int64_t from, double hz) {
    const int64_t window = kRate / 50;
    for (int64_t at = from; at + window <= static_cast<int64_t>(mono.size()); at += kRate / 1000) {
        const std::vector<float> part(mono.begin() + at, mono.begin() + at + window);
        if (std::fabs(velmor::test::frequency(part, kRate) - hz) < hz * 0.01) return at + window - from;
    }
    return -1;
}

TEST(TempoProcessorTest, LiveChangesReachTheOutputAtOnceWithoutAClick) {
    struct LiveCase {
        const char *name;
        float tempo, rate, pitch;
        double hz;
    };
    for (const LiveCase c : {LiveCase{"pitch", kKeepTempo, kKeepRate, 12.0f, 880.0},
                             LiveCase{"rate", kKeepTempo, 1.25f * kRate, kKeepPitch, 550.0},
                             LiveCase{"tempo_with_pitch", -30.0f, kKeepRate, 7.0f, 440.0 * std::pow(2.0, 7.0 / 12.0)}}) {
        SCOPED_TRACE(c.name);
        AudioReader source(velmor::test::sine(440.0, 2.0, kRate, 1));
        TempoControls controls(kRate);
        TempoProcessor processor(source, kRate, 1, controls);
        const int64_t changeAt = 256 * 86;  // about half a second in
        const Audio out = renderAll(processor, 1, 256, [&](int64_t done) {
            if (done == changeAt) controls.apply(c.tempo, c.rate, c.pitch);
        });
        const auto mono = velmor::test::channel(out, 0);
        const int64_t delay = framesUntilFrequency(mono, changeAt, c.hz);
        ASSERT_GE(delay, 0);
        // Offline budget; playing adds the device's buffering on top.
        EXPECT_LT(delay, kRate * 60 / 1000);
        // A 880 Hz tone of amplitude 0.5 steps at most 0.063 between samples; a click is far more.
        EXPECT_LT(velmor::test::largestStep(mono, changeAt - kRate / 10, changeAt + kRate / 5), 0.1);
    }
}

TEST(TempoProcessorTest, PitchBentThenHeldStaysSmoothInTuneAndInTime) {
    // A bend (a change every block) goes live; once the pitch is held the stretcher moves back
    // to its cheaper steady form by itself, which must not be heard either.
    AudioReader source(velmor::test::sine(440.0, 4.0, kRate, 1));
    TempoControls controls(kRate);
    controls.apply(-30.0f, kKeepRate, 1.0f);
    TempoProcessor processor(source, kRate, 1, controls);
    const int64_t bendFrom = 256 * 86, steps = 20;
    const Audio out = renderAll(processor, 1, 256, [&](int64_t done) {
        const int64_t step = (done - bendFrom) / 256;
        if (done >= bendFrom && step <= steps) controls.apply(kKeepTempo, kKeepRate, 1.0f + 4.0f * static_cast<float>(step) / steps);
    });
    const auto mono = velmor::test::channel(out, 0);
    // A 587 Hz tone of amplitude 0.5 steps at most 0.042 between samples; a click is far more.
    EXPECT_LT(velmor::test::largestStep(mono), 0.06);
    EXPECT_NEAR(out.seconds(), 4.0 / 0.7, 0.05);
    const double held = 440.0 * std::pow(2.0, 5.0 / 12.0);
    for (const double second : {1.0, 2.5, 4.5}) {
        const auto part = velmor::test::channel(out, 0, static_cast<int64_t>(second * kRate), static_cast<int64_t>((second + 0.5) * kRate));
        EXPECT_NEAR(velmor::test::frequency(part, kRate), held, held * 0.001) << second << " s";
    }
}

TEST(TempoProcessorTest, RestartPlaysFromTheNewSourcePositionWithoutAClick) {
    AudioReader source(velmor::test::sine(440.0, 3.0, kRate, 2));
    TempoControls controls(kRate);
    controls.apply(-20.0f, kKeepRate, kKeepPitch);
    TempoProcessor processor(source, kRate, 2, controls);
    std::vector<float> buffer(4096 * 2);
    ASSERT_EQ(processor.read(buffer.data(), 4096), 4096);

    source.seek(kRate * 2);
    processor.restart(kRate * 2);
    const Audio out = renderAll(processor, 2);

    EXPECT_EQ(processor.sourceFrameAt(0), static_cast<uint64_t>(kRate * 2));
    EXPECT_NEAR(out.seconds(), 1.0 / 0.8, 0.01);
    const auto left = velmor::test::channel(out, 0);
    EXPECT_LT(std::fabs(left.front()), 0.01f);  // fades in from silence
    EXPECT_LT(velmor::test::largestStep(left), 0.05);
    EXPECT_EQ(processor.sourceFrameAt(static_cast<uint64_t>(out.frames())), static_cast<uint64_t>(kRate * 3));
}

TEST(TempoProcessorTest, NormalSpeedPassesTheSourceThroughBitForBit) {
    // Tempo 0, pitch 0 and the source's own rate, whether never set or set back.
    for (const bool setBack : {false, true}) {
        SCOPED_TRACE(setBack ? "set_back" : "never_set");
        AudioReader source(velmor::test::whiteNoise(1.0, kRate, 2));
        TempoControls controls(kRate);
        if (setBack) {
            controls.apply(-30.0f, 1.2f * kRate, 4.0f);
            controls.apply(0.0f, static_cast<float>(kRate), 0.0f);
        }
        TempoProcessor processor(source, kRate, 2, controls);
        const Audio out = renderAll(processor, 2, 1000);
        EXPECT_EQ(out.samples, source.audio().samples);
        EXPECT_EQ(processor.sourceFrameAt(static_cast<uint64_t>(kRate / 2)), static_cast<uint64_t>(kRate / 2));
    }
}

TEST(TempoProcessorTest, LeavingAndEnteringNormalSpeedIsSeamless) {
    AudioReader source(velmor::test::sine(440.0, 3.0, kRate, 1));
    TempoControls controls(kRate);
    TempoProcessor processor(source, kRate, 1, controls);
    const int64_t leaveAt = kRate / 2, enterAt = kRate * 3 / 2;
    const Audio out = renderAll(processor, 1, 256, [&](int64_t done) {
        if (done == leaveAt / 256 * 256) controls.apply(-40.0f, kKeepRate, 3.0f);
        if (done == enterAt / 256 * 256) controls.apply(0.0f, kKeepRate, 0.0f);
    });
    const auto mono = velmor::test::channel(out, 0);
    // A 440 Hz tone of amplitude 0.5 steps at most 0.031 between samples (0.037 three
    // semitones up); a click or a skip is far more.
    EXPECT_LT(velmor::test::largestStep(mono), 0.05);
    // Nothing skipped or played twice: 0.5 s at normal speed, 1 s at 0.6 x speed (0.6 s of
    // source), the rest at normal speed again.
    EXPECT_NEAR(out.seconds(), 0.5 + 1.0 + (3.0 - 0.5 - 0.6), 0.05);
    // Once the crossfade is over, the source again, bit for bit, from where the position is.
    for (int64_t at = enterAt + kRate / 10; at < out.frames(); at += 997) {
        const uint64_t frame = processor.sourceFrameAt(static_cast<uint64_t>(at));
        ASSERT_EQ(mono[static_cast<size_t>(at)], source.audio().samples[frame]) << "output frame " << at;
    }
    EXPECT_EQ(processor.sourceFrameAt(static_cast<uint64_t>(out.frames())), static_cast<uint64_t>(3 * kRate));
}

// Band levels of white noise in dB, from an averaged power spectrum (Hann windows of 4096).
std::vector<double> spectrumDb(const std::vector<float> &mono) {
    constexpr int kSize = 4096;
    std::vector<float> in(kSize);
    std::vector<fftwf_complex> out(kSize / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(kSize, in.data(), out.data(), FFTW_ESTIMATE);
    std::vector<double> power(kSize / 2 + 1, 0.0);
    for (size_t at = 0; at + kSize <= mono.size(); at += kSize) {
        for (int i = 0; i < kSize; ++i)
            in[static_cast<size_t>(i)] = mono[at + static_cast<size_t>(i)] * static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * i / kSize));
        fftwf_execute(plan);
        for (size_t k = 0; k < power.size(); ++k) power[k] += out[k][0] * out[k][0] + out[k][1] * out[k][1];
    }
    fftwf_destroy_plan(plan);
    for (double &p : power) p = 10.0 * std::log10(std::max(p, 1e-30));
    return power;
}

TEST(TempoProcessorTest, ResamplingKeepsWhiteNoiseFlatTo19kHz) {
    // A rate change alone is resampling alone; the bands are 1/3-octave-like groups of bins.
    for (const float rateFactor : {0.97f, 1.02f, 1.06f}) {
        SCOPED_TRACE(rateFactor);
        AudioReader source(velmor::test::whiteNoise(6.0, kRate, 1));
        TempoControls controls(kRate);
        ASSERT_TRUE(controls.apply(kKeepTempo, rateFactor * kRate, kKeepPitch));
        TempoProcessor processor(source, kRate, 1, controls);
        const auto db = spectrumDb(velmor::test::channel(renderAll(processor, 1), 0));
        auto band = [&](double from, double to) {
            double sum = 0;
            int n = 0;
            for (auto k = static_cast<size_t>(from / kRate * 4096); k <= static_cast<size_t>(to / kRate * 4096); ++k, ++n) sum += db[k];
            return sum / n;
        };
        const double reference = band(1000, 5000);
        for (double f = 200; f < 19000; f *= 1.25) EXPECT_NEAR(band(f, std::min(f * 1.25, 19000.0)), reference, 1.0) << f << " Hz";
    }
}

TEST(TempoProcessorTest, PitchIsRightWithinATenthOfAPercent) {
    struct Case {
        float tempo, pitch;
    };
    for (const Case c : {Case{-40.0f, 12.0f}, Case{-40.0f, -12.0f}, Case{-40.0f, 0.0f}, Case{0.0f, 12.0f}, Case{0.0f, -12.0f}}) {
        for (const uint32_t quality : {kStandardQuality, kHighQuality}) {
            SCOPED_TRACE(testing::Message() << c.tempo << " % " << c.pitch << " st quality " << quality);
            AudioReader source(velmor::test::sine(440.0, 2.0, kRate, 1));
            TempoControls controls(kRate);
            controls.setQuality(quality);
            ASSERT_TRUE(controls.apply(c.tempo, kKeepRate, c.pitch));
            TempoProcessor processor(source, kRate, 1, controls);
            const Audio out = renderAll(processor, 1);
            const auto middle = velmor::test::channel(out, 0, out.frames() / 5, out.frames() * 4 / 5);
            const double expected = 440.0 * std::exp2(c.pitch / 12.0);
            EXPECT_NEAR(velmor::test::frequency(middle, kRate), expected, expected * 0.001);
            EXPECT_NEAR(out.seconds(), 2.0 / (1.0 + c.tempo / 100.0), 0.02);
        }
    }
}

TEST(TempoProcessorTest, HighQualityKeepsEachClickWholeAndInPlace) {
    // A doubled click is a second hit tens of milliseconds away; the guard leaves out the
    // click's own edges (the finer engine lets an attack lead by a few milliseconds).
    constexpr double kBpm = 150.0, kSpeed = 0.6, kSlack = 0.005, kGuard = 0.010;
    const double period = 60.0 / kBpm, burst = 0.02;  // the fixture's clicks last 20 ms
    AudioReader source(velmor::test::clicks(kBpm, 6.0, kRate, 1));
    TempoControls controls(kRate);
    controls.setQuality(kHighQuality);
    ASSERT_TRUE(controls.apply(-40.0f, kKeepRate, kKeepPitch));
    TempoProcessor processor(source, kRate, 1, controls);
    const auto out = velmor::test::channel(renderAll(processor, 1), 0);

    auto energy = [&](double from, double to) {
        double sum = 0;
        for (auto f = static_cast<int64_t>(std::max(0.0, from) * kRate); f < std::min<int64_t>(out.size(), to * kRate); ++f)
            sum += static_cast<double>(out[static_cast<size_t>(f)]) * out[static_cast<size_t>(f)];
        return sum;
    };
    auto loudest = [&](double from, double to) {
        float most = 0;
        for (auto f = static_cast<int64_t>(std::max(0.0, from) * kRate); f < std::min<int64_t>(out.size(), to * kRate); ++f)
            most = std::max(most, std::fabs(out[static_cast<size_t>(f)]));
        return most;
    };
    // Every click but the first and the last (the stream's edges): its share of the sound
    // around it that lies where it belongs, and nothing like a second click beside it.
    for (int k = 1; k + 1 < static_cast<int>(6.0 / period); ++k) {
        SCOPED_TRACE(k);
        const double at = k * period / kSpeed, spanFrom = at - period / kSpeed / 2, spanTo = at + period / kSpeed / 2;
        const double from = at - kSlack, to = at + burst / kSpeed + kSlack;
        EXPECT_GE(energy(from, to) / energy(spanFrom, spanTo), 0.85);
        EXPECT_LT(std::max(loudest(spanFrom, from - kGuard), loudest(to + kGuard, spanTo)), 0.25 * loudest(from, to));
    }
}

TEST(TempoProcessorTest, RateZeroIsAStandstillThatKeepsTheSourceWaiting) {
    AudioReader source(velmor::test::sine(440.0, 2.0, kRate, 1));
    TempoControls controls(kRate);
    TempoProcessor processor(source, kRate, 1, controls);
    std::vector<float> buffer(kRate);
    ASSERT_EQ(processor.read(buffer.data(), kRate / 2), kRate / 2);
    controls.apply(kKeepTempo, 0.0f, kKeepPitch);
    // What the stretcher already held plays out, then silence while the source waits.
    ASSERT_EQ(processor.read(buffer.data(), kRate), kRate);
    const int64_t waitingAt = source.position();
    const uint64_t heardBefore = processor.sourceFrameAt(kRate * 3 / 2);
    ASSERT_EQ(processor.read(buffer.data(), kRate), kRate);
    EXPECT_EQ(velmor::test::peak(std::vector<float>(buffer.begin(), buffer.end())), 0.0);
    EXPECT_EQ(source.position(), waitingAt);
    EXPECT_EQ(processor.sourceFrameAt(kRate * 5 / 2), heardBefore);  // the position stands still

    // Moving again plays the rest of the source.
    controls.apply(kKeepTempo, static_cast<float>(kRate), kKeepPitch);
    int64_t rest = 0;
    for (int64_t got; (got = processor.read(buffer.data(), kRate)) > 0;) rest += got;
    EXPECT_GT(rest, 0);
    EXPECT_EQ(source.position(), 2 * kRate);
}

TEST(TempoProcessorTest, UpstreamErrorEndsTheStream) {
    AudioReader source(velmor::test::sine(440.0, 1.0, kRate, 1));
    source.failFromNowOn();
    TempoControls controls(kRate);
    TempoProcessor processor(source, kRate, 1, controls);
    std::vector<float> buffer(1024);
    EXPECT_EQ(processor.read(buffer.data(), 1024), -1);
}

TEST(TempoControlsTest, KeepMarkersAndRangesAndTheRateRatio) {
    TempoControls controls(44100);
    EXPECT_DOUBLE_EQ(controls.values().rateRatio(44100), 1.0);
    ASSERT_TRUE(controls.apply(10.0f, kKeepRate, kKeepPitch));
    ASSERT_TRUE(controls.apply(kKeepTempo, 66150.0f, kKeepPitch));
    ASSERT_TRUE(controls.apply(kKeepTempo, kKeepRate, -12.0f));
    const TempoValues v = controls.values();
    EXPECT_FLOAT_EQ(v.tempoPercent, 10.0f);
    EXPECT_FLOAT_EQ(v.rateHz, 66150.0f);
    EXPECT_FLOAT_EQ(v.pitchSemitones, -12.0f);
    EXPECT_NEAR(v.rateRatio(44100), 1.1 * 1.5, 1e-6);

    // A bad value refuses the whole change.
    for (auto [tempo, rate, pitch] : {std::tuple{-150.0f, kKeepRate, kKeepPitch}, std::tuple{NAN, kKeepRate, kKeepPitch},
                                      std::tuple{0.0f, -5.0f, kKeepPitch}, std::tuple{0.0f, 1e9f, kKeepPitch},
                                      std::tuple{0.0f, kKeepRate, 61.0f}, std::tuple{0.0f, kKeepRate, INFINITY}}) {
        EXPECT_FALSE(controls.apply(tempo, rate, pitch));
    }
    EXPECT_FLOAT_EQ(controls.values().tempoPercent, 10.0f);
}

}  // namespace
}  // namespace velmor::platform::fx

// Tempo detection offline on generated click tracks and drum patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "bpm_detector.h"
#include "fixtures.h"

namespace velmor::platform::fx {
namespace {

using velmor::test::Audio;

constexpr int kRate = 44100;

// A bar of rock drums: kick on 1 and 3, snare on 2 and 4, closed hi-hat on every eighth.
Audio drums(double bpm, double seconds) {
    // Stereo silence at 44100 Hz that the pattern is mixed into; noise seed 99 keeps every run the
    // same.
    Audio a = velmor::test::silence(seconds, kRate, 2);
    std::mt19937 noise(99);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    // Frames per eighth note are 30 / bpm seconds times the rate, so 120 BPM gives 0.25 s, which
    // is 11025 frames.
    const double eighth = 30.0 / bpm * kRate;
    // Mixes the generated hit into both channels, stopping at the end of the audio.
    auto add = [&](int64_t at, int64_t length, auto sample) {
        for (int64_t i = 0; i < length && at + i < a.frames(); ++i) {
            const float v = sample(i);
            a.samples[static_cast<size_t>((at + i) * 2)] += v;
            a.samples[static_cast<size_t>((at + i) * 2 + 1)] += v;
        }
    };
    for (int n = 0; n * eighth < static_cast<double>(a.frames()); ++n) {
        const auto at = static_cast<int64_t>(std::llround(n * eighth));
        // Hi-hat on every eighth: 1102 frames of noise decaying with a 150-frame time constant.
        add(at, kRate / 40, [&](int64_t i) { return 0.15f * dist(noise) * std::exp(-i / 150.0f); });
        // n counts eighths, so n % 4 == 0 falls on beats 1 and 3, where a 0.2 s kick at 55 Hz
        // plays.
        if (n % 4 == 0)
            add(at, kRate / 5, [&](int64_t i) {
                return 0.6f * std::sin(2.0f * 3.14159265f * 55.0f * i / kRate) * std::exp(-i / 4000.0f);
            });
        // n % 4 == 2 falls on beats 2 and 4, where a 0.1 s noise snare plays.
        if (n % 4 == 2) add(at, kRate / 10, [&](int64_t i) { return 0.4f * dist(noise) * std::exp(-i / 1500.0f); });
    }
    return a;
}

float detect(const Audio &audio, BpmRange range = {}) {
    BpmDetector detector(static_cast<uint32_t>(audio.rate), static_cast<uint32_t>(audio.channels));
    // Fed in blocks as a decoding channel delivers them.
    for (int64_t at = 0; at < audio.frames(); at += 4096) {
        // The last block is shorter when the length is not a multiple of 4096.
        const int64_t n = std::min<int64_t>(4096, audio.frames() - at);
        detector.add(audio.samples.data() + at * audio.channels, n);
    }
    return detector.detect(range);
}

class BpmOfPatterns : public ::testing::TestWithParam<double> {};

// Each tempo listed below is checked on a 30 s stereo click track and on the drum pattern.
TEST_P(BpmOfPatterns, ClickTrackIsDetectedWithinHalfABeat) {
    EXPECT_NEAR(detect(velmor::test::clicks(GetParam(), 30.0, kRate, 2)), GetParam(), 0.5);
}

TEST_P(BpmOfPatterns, DrumPatternIsDetectedWithinHalfABeat) {
    EXPECT_NEAR(detect(drums(GetParam(), 30.0)), GetParam(), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Tempos, BpmOfPatterns, ::testing::Values(60.0, 90.0, 120.0, 128.5, 174.0));

// A tempo outside the range is halved or doubled into it: 174 folds to 87 under 100, and 70
// doubles to 140 within 100 to 160.
TEST(BpmDetectorTest, OctaveErrorsFoldIntoTheRange) {
    const Audio fast = velmor::test::clicks(174.0, 30.0, kRate, 2);
    EXPECT_NEAR(detect(fast, {50.0f, 220.0f}), 174.0, 0.5);
    EXPECT_NEAR(detect(fast, {50.0f, 100.0f}), 87.0, 0.5);
    const Audio slow = velmor::test::clicks(70.0, 30.0, kRate, 2);
    EXPECT_NEAR(detect(slow, {100.0f, 160.0f}), 140.0, 0.5);
}

TEST(BpmDetectorTest, BeatUnderASustainedChord) {
    Audio a = velmor::test::clicks(124.0, 30.0, kRate, 2);
    for (int64_t f = 0; f < a.frames(); ++f) {
        const double t = static_cast<double>(f) / kRate;
        // Three sines at 220, 277.2 and 329.6 Hz, each at 0.2, sound all the way through, so only
        // the clicks mark the beat.
        const auto chord = static_cast<float>(0.2 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277.2 * t) +
                                                    std::sin(2 * M_PI * 329.6 * t)));
        a.samples[static_cast<size_t>(2 * f)] += chord;
        a.samples[static_cast<size_t>(2 * f + 1)] += chord;
    }
    EXPECT_NEAR(detect(a), 124.0, 0.5);
}

// Covers 48000 Hz mono, 22050 Hz stereo and 8000 Hz mono.
TEST(BpmDetectorTest, OtherRatesAndChannelCounts) {
    EXPECT_NEAR(detect(velmor::test::clicks(128.5, 20.0, 48000, 1)), 128.5, 0.5);
    EXPECT_NEAR(detect(velmor::test::clicks(97.0, 20.0, 22050, 2)), 97.0, 0.5);
    EXPECT_NEAR(detect(velmor::test::clicks(140.0, 20.0, 8000, 1)), 140.0, 0.5);
}

TEST(BpmDetectorTest, SoundWithoutABeatGivesZero) {
    // Silence and Gaussian noise (standard deviation 0.2, seed 7) must both give 0 rather than a
    // tempo.
    EXPECT_EQ(detect(velmor::test::silence(10.0, kRate, 2)), 0.0f);
    Audio noise = velmor::test::silence(10.0, kRate, 2);
    std::mt19937 random(7);
    std::normal_distribution<float> dist(0.0f, 0.2f);
    for (float &s : noise.samples) s = dist(random);
    EXPECT_EQ(detect(noise), 0.0f);
}

// Halving or doubling 120 gives 60 or 240, never a value in 170 to 200, so the result is 0.
TEST(BpmDetectorTest, RangeWithoutAnyMultipleOfTheBeatGivesZero) {
    EXPECT_EQ(detect(velmor::test::clicks(120.0, 20.0, kRate, 2), {170.0f, 200.0f}), 0.0f);
}

}  // namespace
}  // namespace velmor::platform::fx

// The mixer as heard: frequency, rate, volume, pan, slides, loops, exact positions, end syncs.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"

namespace velmor::test {
namespace {

constexpr int kRate = 44100;

// Frames of `mono` at or above `threshold` in absolute value.
int64_t countAbove(const std::vector<float> &mono, float threshold) {
    return std::count_if(mono.begin(), mono.end(), [threshold](float v) { return std::fabs(v) >= threshold; });
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        BASS_SetConfig(VP_CONFIG_MAXVOL, 1000);
        ASSERT_TRUE(session_.ok()) << BASS_ErrorGetCode();
    }
    DeviceSession session_;
};

TEST_F(SoundTest, ToneComesOutAtItsFrequency) {
    const VpHandle tone = makeTone(440, 0.4);
    ASSERT_NE(tone, 0u);
    ASSERT_TRUE(playToEnd(tone));
    const Audio out = session_.finish();
    const int64_t start = firstAbove(channel(out, 0), 0.01f);
    ASSERT_GE(start, 0);
    EXPECT_NEAR(frequency(channel(out, 0, start, start + kRate * 3 / 10), kRate), 440.0, 0.5);
    EXPECT_NEAR(peak(channel(out, 1, start, start + kRate * 3 / 10)), 0.5, 0.01);
    BASS_StreamFree(tone);
}

TEST_F(SoundTest, HalfVolumeGivesHalfAmplitudeAndPanLeftSilencesTheRight) {
    struct Case {
        int volume, pan;
        double left, right;
    };
    const Case cases[] = {{500, 0, 0.25, 0.25}, {1000, -100, 0.5, 0.0}, {1000, 100, 0.0, 0.5}, {1000, -50, 0.5, 0.25}};
    for (const Case &c : cases) {
        const VpHandle tone = makeTone(440, 0.25);
        ASSERT_TRUE(BASS_ChannelSetAttributes(tone, -1, c.volume, c.pan));
        uint32_t volume = 0;
        int32_t pan = 0;
        ASSERT_TRUE(BASS_ChannelGetAttributes(tone, nullptr, &volume, &pan));
        EXPECT_EQ(volume, static_cast<uint32_t>(c.volume));
        EXPECT_EQ(pan, c.pan);
        ASSERT_TRUE(playToEnd(tone));
        BASS_StreamFree(tone);
    }
    const Audio out = session_.finish();
    // The cases follow each other; measure the steady middle of each.
    const auto left = channel(out, 0), right = channel(out, 1);
    int64_t from = 0;
    for (const Case &c : cases) {
        const int64_t l = firstAbove(left, 0.01f, from), r = firstAbove(right, 0.01f, from);
        const int64_t start = l < 0 ? r : r < 0 ? l : std::min(l, r);
        ASSERT_GE(start, 0) << "volume " << c.volume << " pan " << c.pan;
        const int64_t mid = start + kRate / 20, stop = start + kRate / 5;
        EXPECT_NEAR(peak(channel(out, 0, mid, stop)), c.left, 0.01) << "volume " << c.volume << " pan " << c.pan;
        EXPECT_NEAR(peak(channel(out, 1, mid, stop)), c.right, 0.01) << "volume " << c.volume << " pan " << c.pan;
        from = start + kRate / 4 + 1;
    }
}

TEST_F(SoundTest, VolumeSlideToZeroIsSilentAfterwardsAndFiresTheSlideSyncOnce) {
    const VpHandle tone = makeTone(440, 1.0);
    SyncCounter slides;
    ASSERT_NE(BASS_ChannelSetSync(tone, VP_SYNC_SLIDE, 0, &SyncCounter::proc, &slides), 0u);
    ASSERT_TRUE(BASS_ChannelPlay(tone, 0));
    ASSERT_TRUE(BASS_ChannelSlideAttributes(tone, -1, 0, -101, 200));
    EXPECT_EQ(BASS_ChannelIsSliding(tone) & 2u, 2u);
    ASSERT_TRUE(waitUntil([&] { return slides.calls.load() > 0; }));
    EXPECT_EQ(BASS_ChannelIsSliding(tone), 0u);
    uint32_t volume = 1;
    BASS_ChannelGetAttributes(tone, nullptr, &volume, nullptr);
    EXPECT_EQ(volume, 0u);
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(tone) == VP_ACTIVE_STOPPED; }));
    EXPECT_EQ(slides.calls.load(), 1);
    EXPECT_EQ(slides.lastChannel.load(), tone);
    const Audio out = session_.finish();
    // The fade is measured on the sound itself: from the first 10 ms block below full level to
    // the first silent one, then silence to the end.
    const auto left = channel(out, 0);
    const int64_t block = kRate / 100;
    int64_t fadeStart = -1, fadeEnd = -1;
    const int64_t start = firstAbove(left, 0.01f);
    ASSERT_GE(start, 0);
    for (int64_t at = start; at + block <= static_cast<int64_t>(left.size()); at += block) {
        const double p = peak(std::vector<float>(left.begin() + at, left.begin() + at + block));
        if (fadeStart < 0 && p < 0.49) fadeStart = at;
        if (fadeStart >= 0 && p < 0.001) {
            fadeEnd = at;
            break;
        }
    }
    ASSERT_GE(fadeStart, 0);
    ASSERT_GE(fadeEnd, 0);
    EXPECT_NEAR(static_cast<double>(fadeEnd - fadeStart) / kRate, 0.2, 0.02);
    EXPECT_LE(lastAbove(left, 0.001f), fadeEnd);
    BASS_StreamFree(tone);
}

TEST_F(SoundTest, LoopRepeatsWithoutGapOrClickAndEndSyncFiresPerPass) {
    // 450 Hz over 0.2 s is 90 whole periods, so the seam continues the wave.
    const VpHandle tone = makeTone(450, 0.2);
    SyncCounter ends;
    ASSERT_NE(BASS_ChannelSetSync(tone, VP_SYNC_END, 0, &SyncCounter::proc, &ends), 0u);
    // Started and paused first, so the whole clip is decoded before the loop flag arrives.
    ASSERT_TRUE(BASS_ChannelPlay(tone, 0));
    ASSERT_TRUE(BASS_ChannelPause(tone));
    ASSERT_TRUE(BASS_ChannelSetFlags(tone, VP_SAMPLE_LOOP));
    VpChannelInfo info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(tone, &info));
    EXPECT_EQ(info.flags & VP_SAMPLE_LOOP, static_cast<uint32_t>(VP_SAMPLE_LOOP));
    ASSERT_TRUE(BASS_ChannelPlay(tone, 0));
    ASSERT_TRUE(waitUntil([&] { return ends.calls.load() >= 3; }));
    EXPECT_EQ(BASS_ChannelIsActive(tone), static_cast<uint32_t>(VP_ACTIVE_PLAYING));
    EXPECT_LT(BASS_ChannelGetPosition(tone), static_cast<uint64_t>(kRate / 5) * 4);
    // Without the loop flag it ends after the pass being heard (or the next, at a seam).
    const int heardBeforeOff = ends.calls.load();
    ASSERT_TRUE(BASS_ChannelSetFlags(tone, 0));
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(tone) == VP_ACTIVE_STOPPED; }));
    const Audio out = readAudio(virtualWavPath());  // the header is valid while the device runs
    const auto left = channel(out, 0);
    const int64_t start = firstAbove(left, 0.01f), end = lastAbove(left, 0.01f);
    ASSERT_GE(start, 0);
    const double passes = static_cast<double>(end - start) / (kRate * 0.2);
    EXPECT_NEAR(passes, std::round(passes), 0.05);
    EXPECT_LE(std::round(passes), heardBeforeOff + 3);
    EXPECT_TRUE(waitUntil([&] { return ends.calls.load() == static_cast<int>(std::round(passes)); }))
        << ends.calls.load() << " end syncs for " << passes << " passes";
    const double toneStep = 2 * M_PI * 450 / kRate * 0.5;
    EXPECT_LT(largestStep(left, start + 1, end), toneStep * 1.05);
    EXPECT_NEAR(frequency(channel(out, 0, start, end), kRate), 450.0, 0.5);
    BASS_StreamFree(tone);
}

TEST_F(SoundTest, EndSyncFiresOnceAndPositionIsExactToTheFrame) {
    constexpr int64_t kFrames = 10007;  // not a multiple of any block
    const VpHandle level = makeTone(0, static_cast<double>(kFrames) / kRate);  // constant 0.5
    SyncCounter ends;
    ASSERT_NE(BASS_ChannelSetSync(level, VP_SYNC_END, 0, &SyncCounter::proc, &ends), 0u);
    ASSERT_TRUE(playToEnd(level));
    ASSERT_TRUE(waitUntil([&] { return ends.calls.load() > 0; }));
    EXPECT_EQ(BASS_ChannelGetPosition(level), static_cast<uint64_t>(kFrames) * 4);
    EXPECT_EQ(BASS_StreamGetLength(level), static_cast<uint64_t>(kFrames) * 4);
    const Audio out = session_.finish();
    EXPECT_EQ(countAbove(channel(out, 0), 0.25f), kFrames);
    EXPECT_EQ(ends.calls.load(), 1);
    BASS_StreamFree(level);
}

TEST_F(SoundTest, PositionWhilePlayingMatchesWhatTheDeviceWasGiven) {
    const VpHandle level = makeTone(0, 2.0);
    ASSERT_TRUE(BASS_ChannelPlay(level, 0));
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(level) > 4 * 4410; }));
    ASSERT_TRUE(BASS_Pause());  // no block is rendered after this returns
    const uint64_t position = BASS_ChannelGetPosition(level);
    const Audio out = session_.finish();
    EXPECT_EQ(static_cast<uint64_t>(countAbove(channel(out, 0), 0.25f)) * 4, position);
    BASS_StreamFree(level);
}

TEST_F(SoundTest, PauseResumeAndStopKeepThePosition) {
    const VpHandle tone = makeTone(440, 2.0);
    ASSERT_TRUE(BASS_ChannelPlay(tone, 0));
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(tone) > 4 * 2000; }));
    ASSERT_TRUE(BASS_ChannelPause(tone));
    EXPECT_EQ(BASS_ChannelIsActive(tone), static_cast<uint32_t>(VP_ACTIVE_PAUSED));
    const uint64_t paused = BASS_ChannelGetPosition(tone);
    const VpHandle clock = makeTone(0, 1.0, 0, kRate, 2, 0.0);  // a silent channel as a clock
    ASSERT_TRUE(BASS_ChannelPlay(clock, 0));
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(clock) > 4 * 2205; }));
    EXPECT_EQ(BASS_ChannelGetPosition(tone), paused);  // 50 ms played, the paused channel kept still
    BASS_StreamFree(clock);
    ASSERT_TRUE(BASS_ChannelPlay(tone, 0));
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(tone) > paused; }));
    ASSERT_TRUE(BASS_ChannelStop(tone));
    EXPECT_EQ(BASS_ChannelIsActive(tone), static_cast<uint32_t>(VP_ACTIVE_STOPPED));
    const uint64_t stopped = BASS_ChannelGetPosition(tone);
    ASSERT_TRUE(BASS_ChannelSetPosition(tone, 4 * 22050));
    EXPECT_EQ(BASS_ChannelGetPosition(tone), 4u * 22050u);
    EXPECT_GT(stopped, paused);
    ASSERT_TRUE(BASS_ChannelPlay(tone, 1));  // restart
    EXPECT_LT(BASS_ChannelGetPosition(tone), 4u * 22050u);
    BASS_StreamFree(tone);
}

TEST_F(SoundTest, SeekAndStopWhilePlayingFadeInsteadOfClicking) {
    const VpHandle tone = makeTone(440, 2.0);
    ASSERT_TRUE(BASS_ChannelPlay(tone, 0));
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(tone) > 4 * 4410; }));
    ASSERT_TRUE(BASS_ChannelSetPosition(tone, 0));
    EXPECT_LT(BASS_ChannelGetPosition(tone), 4u * 2205u);  // the target, plus what played since
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(tone) > 4 * 4410; }));
    ASSERT_TRUE(BASS_ChannelStop(tone));
    EXPECT_EQ(BASS_ChannelIsActive(tone), static_cast<uint32_t>(VP_ACTIVE_STOPPED));
    const Audio out = session_.finish();
    const auto left = channel(out, 0);
    ASSERT_GT(peak(left), 0.45);
    const double toneStep = 2 * M_PI * 440 / kRate * 0.5;
    EXPECT_LT(largestStep(left), 0.1) << "the tone's own step is " << toneStep;
    BASS_StreamFree(tone);
}

TEST_F(SoundTest, FadedOutFramesCountAsPlayed) {
    // A constant level: every frame played is heard, the fade-out's included.
    const VpHandle level = makeTone(0, 2.0);
    ASSERT_TRUE(BASS_ChannelPlay(level, 0));
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(level) > 4 * 4410; }));
    ASSERT_TRUE(BASS_ChannelPause(level));
    const uint64_t paused = BASS_ChannelGetPosition(level);
    ASSERT_TRUE(BASS_ChannelPlay(level, 0));
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(level) > paused + 4 * 4410; }));
    ASSERT_TRUE(BASS_ChannelStop(level));
    const uint64_t stopped = BASS_ChannelGetPosition(level);
    const Audio out = session_.finish();
    const auto left = channel(out, 0);
    EXPECT_EQ(static_cast<uint64_t>(countAbove(left, 1e-6f)) * 4, stopped);
    // Only the start from the beginning is a step; pause, resume and stop fade.
    const int64_t onset = firstAbove(left, 0.25f);
    ASSERT_GE(onset, 0);
    EXPECT_LT(largestStep(left, onset + 1), 0.1);
    BASS_StreamFree(level);
}

TEST_F(SoundTest, ThirtyTwoChannelsMixWithoutClippingBeyondFullScale) {
    std::vector<VpHandle> tones;
    for (int i = 0; i < 32; ++i) tones.push_back(makeTone(200 + 10 * i, 0.3, 0, kRate, 2, 0.1));
    for (VpHandle t : tones) ASSERT_TRUE(BASS_ChannelPlay(t, 0));
    for (VpHandle t : tones)
        ASSERT_TRUE(waitUntil([t] { return BASS_ChannelIsActive(t) == VP_ACTIVE_STOPPED; }));
    const Audio out = session_.finish();
    EXPECT_LE(peak(channel(out, 0)), 1.0);
    EXPECT_GT(peak(channel(out, 0)), 0.5);
    for (VpHandle t : tones) BASS_StreamFree(t);
    EXPECT_EQ(VP_GetChannelCount(), 0u);
}

// Amplitude of the `hz` component of `mono` at `rate`, through a Hann window: a strong tone
// leaks nothing measurable into frequencies a few hundred hertz away.
double windowedAmplitude(const std::vector<float> &mono, double hz, int rate) {
    double re = 0, im = 0, weight = 0;
    const double n = static_cast<double>(mono.size());
    for (size_t i = 0; i < mono.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / n);
        const double phase = 2 * M_PI * hz * static_cast<double>(i) / rate;
        re += w * mono[i] * std::cos(phase);
        im += w * mono[i] * std::sin(phase);
        weight += w;
    }
    return 2 * std::hypot(re, im) / weight;
}

// Where a component at `hz` lands on the device (folded about half its rate).
double folded(double hz) {
    const double x = std::fmod(hz, kRate);
    return x > kRate / 2.0 ? kRate - x : x;
}

TEST(SoundRate, OwnRateOrTwiceItOnAnyDeviceRateWithoutAudibleImagesAndEndingOnItsLastFrame) {
    constexpr double kTone = 1000.0;
    struct Case {
        uint32_t rate;  // the source's; the device's is kRate (other rates are converted first)
        float speed;    // the rate attribute over the source's rate
    };
    for (const Case c : {Case{8000, 1}, Case{11025, 1}, Case{22050, 1}, Case{48000, 1}, Case{kRate, 2}, Case{22050, 2}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz x " << c.speed);
        DeviceSession session;
        ASSERT_TRUE(session.ok());
        const VpHandle tone = makeTone(kTone, 1.0, 0, c.rate);
        ASSERT_TRUE(BASS_ChannelSetAttributes(tone, c.speed * static_cast<float>(c.rate), -1, -101));
        ASSERT_TRUE(playToEnd(tone));
        // Positions and the length stay in the source's frames, and agree at the end.
        EXPECT_EQ(BASS_ChannelGetPosition(tone), static_cast<uint64_t>(c.rate) * 4);
        EXPECT_EQ(BASS_StreamGetLength(tone), static_cast<uint64_t>(c.rate) * 4);
        BASS_StreamFree(tone);
        const Audio out = session.finish();
        const auto left = channel(out, 0);
        const int64_t start = firstAbove(left, 0.01f), end = lastAbove(left, 0.01f);
        ASSERT_GE(start, 0);
        EXPECT_NEAR(static_cast<double>(end - start) / kRate, 1.0 / c.speed, 0.003);
        const double heard = kTone * c.speed;
        EXPECT_NEAR(frequency(channel(out, 0, start, end), kRate), heard, 1.0);
        if (c.speed != 1) continue;  // the mixer's interpolation follows a rate attribute
        const std::vector<float> middle(left.begin() + start + kRate / 4, left.begin() + start + kRate * 3 / 4);
        const double fundamental = windowedAmplitude(middle, kTone, kRate);
        EXPECT_NEAR(fundamental, 0.5, 0.01);
        // The source's spectrum repeats around every multiple of its rate; none of it is left.
        for (int k = 1; k <= 4; ++k) {
            for (const double image : {k * static_cast<double>(c.rate) - kTone, k * static_cast<double>(c.rate) + kTone}) {
                const double at = folded(image);
                if (std::abs(at - kTone) < 200) continue;
                EXPECT_LT(20 * std::log10(windowedAmplitude(middle, at, kRate) / fundamental), -70.0) << at << " Hz";
            }
        }
    }
}

}  // namespace
}  // namespace velmor::test

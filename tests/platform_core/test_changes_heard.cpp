// Changes made while a channel is heard: the read-ahead is replaced from about one device
// period on, so the change is heard at once, with no click and nothing lost or played twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

#include "effect_render.h"
#include "harness.h"

namespace velmor::test {
namespace {

struct ParamEqBlock { float center, bandwidth, gain; };

// Frames of `mono` from `from` to `to` that hold sound, in 10 ms blocks: a block the device
// missed on a busy machine is not part of the sound.
int64_t soundFrames(const std::vector<float> &mono, int64_t from, int64_t to) {
    constexpr int64_t kBlock = kEffectRate / 100;
    int64_t frames = 0;
    for (int64_t at = from; at < to; at += kBlock) {
        const int64_t end = std::min(to, at + kBlock);
        if (peak(std::vector<float>(mono.begin() + at, mono.begin() + end)) > 0.01) frames += end - at;
    }
    return frames;
}

TEST(ChangesHeard, AnEffectChangedWhileHeardIsHeardWithinABlockAndTheCrossFadeWithoutAClick) {
    // The read-ahead (half a second) is not played out with the old effects: what comes after
    // about one device period is made again and cross-faded in. The tone's phase runs on, so
    // nothing is lost or played twice, and no sample steps further than the louder tone does.
    const ParamEqBlock flat{440, 12, 0}, boost{440, 12, 12};
    struct Case {
        const char *name;
        bool louder;  // the old level is 0.2 and the new 0.8, or the other way round
        std::function<void(VpHandle channel, VpHandle fx)> change;
    };
    const Case cases[] = {
        {"gain raised", true, [&](VpHandle, VpHandle fx) { ASSERT_TRUE(BASS_FXSetParameters(fx, &boost)); }},
        {"effect removed", false, [&](VpHandle channel, VpHandle fx) { ASSERT_TRUE(BASS_ChannelRemoveFX(channel, fx)); }},
    };
    constexpr int64_t kLength = 2 * kEffectRate;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSession session(kWavDevice);
        ASSERT_TRUE(session.ok());
        const VpHandle channel = platform::createChannel(std::make_unique<SamplesSource>(tone(440, 2.0, 0.2), 2), 0);
        ASSERT_NE(channel, 0u);
        const VpHandle fx = BASS_ChannelSetFX(channel, VP_FX_PARAMEQ, 0);
        ASSERT_NE(fx, 0u);
        ASSERT_TRUE(BASS_FXSetParameters(fx, c.louder ? &flat : &boost));
        ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
        ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(channel) >= kEffectRate * 4 / 2; }));
        const auto before = static_cast<int64_t>(BASS_ChannelGetPosition(channel) / 4);
        c.change(channel, fx);
        const auto after = static_cast<int64_t>(BASS_ChannelGetPosition(channel) / 4);
        ASSERT_TRUE(playToEnd(channel));
        EXPECT_EQ(BASS_ChannelGetPosition(channel), static_cast<uint64_t>(kLength * 4));
        BASS_StreamFree(channel);
        const auto left = velmor::test::channel(session.finish(), 0);

        const int64_t start = firstAbove(left, 0.01f);
        ASSERT_GE(start, 0);
        const int64_t end = lastAbove(left, 0.01f) + 1;
        EXPECT_NEAR(soundFrames(left, start, end), kLength, kEffectRate / 100);
        // The first 3 ms window (more than a period of the tone) whose peak has left the old
        // level, past the equalizer's own onset.
        constexpr int64_t kWindow = kEffectRate * 3 / 1000;
        int64_t changed = -1;
        for (int64_t at = start + kEffectRate / 10; at + kWindow <= end && changed < 0; at += kWindow / 3) {
            const double p = peak(std::vector<float>(left.begin() + at, left.begin() + at + kWindow));
            if (c.louder ? p > 0.3 : p < 0.7) changed = at;
        }
        ASSERT_GE(changed, 0);
        const int64_t heardAt = soundFrames(left, start, changed);
        // One mixing block (10 ms), the cross-fade (5 ms), the window and a little margin.
        const int64_t allowed = kEffectRate / 100 + kEffectRate * 5 / 1000 + kWindow + kEffectRate * 5 / 1000;
        EXPECT_GE(heardAt + kWindow, before);
        EXPECT_LE(heardAt, after + allowed) << "heard " << (heardAt - after) * 1000 / kEffectRate << " ms after the call";
        EXPECT_LT(largestStep(left, start, end), 0.8 * 2 * M_PI * 440 / kEffectRate * 1.15);
    }
}


// The source frame a sample stands for, modulo kCodeSpan: written in whole steps of the output's
// 16 bits, so the recording tells which source frame every frame played.
constexpr int64_t kCodeSpan = 4096;
float codeOf(int64_t frame) { return static_cast<float>((frame % kCodeSpan - kCodeSpan / 2) * 8) / 32767.0f; }
int64_t codeIn(float sample) { return std::lrint(sample * 4096.0f) + kCodeSpan / 2; }

// A tone on the left, each frame's code on the right.
std::vector<float> codedTone(int64_t frames, double amplitude) {
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (int64_t f = 0; f < frames; ++f) {
        samples[2 * f] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * 440.0 * f / kEffectRate));
        samples[2 * f + 1] = codeOf(f);
    }
    return samples;
}

// A source whose seeks beyond `limit` fail, as a stream not kept whole does.
class LimitedSeeks : public SamplesSource {
public:
    LimitedSeeks(std::vector<float> samples, uint64_t limit) : SamplesSource(std::move(samples), 2), limit_(limit) {}
    bool seek(uint64_t frame) override { return frame <= limit_ && SamplesSource::seek(frame); }

private:
    uint64_t limit_;
};

uint64_t framesAt(VpHandle channel) { return BASS_ChannelGetPosition(channel) / 4; }

// How far `channel` is behind `reference` (both playing on one device without a break), read
// between two of the mixer's passes; the most frequent of a few readings.
int64_t lagBehind(VpHandle reference, VpHandle channel) {
    std::map<int64_t, int> seen;
    for (int reading = 0; reading < 9;) {
        const uint64_t r1 = framesAt(reference), c1 = framesAt(channel), r2 = framesAt(reference), c2 = framesAt(channel);
        if (r1 != r2 || c1 != c2) continue;
        ++seen[static_cast<int64_t>(r1) - static_cast<int64_t>(c1)];
        ++reading;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));  // another pass
    }
    return std::max_element(seen.begin(), seen.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
}

TEST(ChangesHeard, ASeekWhileHeardCrossFadesIntoTheTargetWithinABlockAndThePositionGoesOnFromIt) {
    // The old sound plays on up to a cut about one device period ahead, where the sound from the
    // target cross-fades in: no silence, no click, nothing lost or played twice, and the position
    // reported is the target from the call on, then the target plus what was played since.
    constexpr int64_t kLength = 2 * kEffectRate + 100;  // its last frame's code is not 0
    constexpr int64_t kTarget = kEffectRate * 6 / 5;
    DeviceSession session(kWavDevice);
    ASSERT_TRUE(session.ok());
    // Created first, so the mixer renders it first: read between the two, the lag only errs long.
    const VpHandle channel = platform::createChannel(std::make_unique<SamplesSource>(codedTone(kLength, 0.3), 2), 0);
    ASSERT_NE(channel, 0u);
    const VpHandle reference = makeTone(0, 10.0);  // the device's frames, silent
    ASSERT_NE(reference, 0u);
    ASSERT_TRUE(BASS_ChannelSetAttributes(reference, -1, 0, -101));
    ASSERT_TRUE(BASS_ChannelPlay(reference, 0));
    ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
    ASSERT_TRUE(waitUntil([&] { return framesAt(channel) >= kEffectRate * 3 / 10; }));
    const int64_t lagBefore = lagBehind(reference, channel);
    const auto before = static_cast<int64_t>(framesAt(channel));
    ASSERT_TRUE(BASS_ChannelSetPosition(channel, kTarget * 4));
    // The frames the channel had played when the call returned, at the latest.
    const int64_t calledAt = static_cast<int64_t>(framesAt(reference)) - lagBefore;
    EXPECT_EQ(framesAt(channel), static_cast<uint64_t>(kTarget));
    ASSERT_TRUE(waitUntil([&] { return framesAt(channel) > kTarget; }));
    const int64_t lagAfter = lagBehind(reference, channel);
    ASSERT_TRUE(playToEnd(channel));
    EXPECT_EQ(framesAt(channel), static_cast<uint64_t>(kLength));
    const Audio heard = session.finish();
    const auto left = velmor::test::channel(heard, 0), right = velmor::test::channel(heard, 1);

    const int64_t start = firstAbove(right, 0.0f), end = lastAbove(right, 0.0f) + 1;
    ASSERT_GE(start, 0);
    // The old sound, frame by frame from the first, up to where the new one comes in.
    int64_t played = 0;
    while (start + played < end && codeIn(right[start + played]) == played % kCodeSpan) ++played;
    // From past the cross-fade, the target's frames one by one: the cut lies where they lead back to.
    const int64_t fade = kEffectRate * 5 / 1000;  // the cross-fade
    const int64_t probe = start + played + fade + 1;
    ASSERT_LT(probe, end);
    const int64_t cut = probe - start - ((codeIn(right[probe]) - kTarget % kCodeSpan) % kCodeSpan + kCodeSpan) % kCodeSpan;
    EXPECT_GE(played, cut);
    EXPECT_GE(cut, before);
    int64_t lost = 0;
    for (int64_t at = start + cut + fade + 1; at < end; ++at)
        if (codeIn(right[at]) != (kTarget + at - start - cut) % kCodeSpan) ++lost;
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(end - start, cut + (kLength - kTarget));
    EXPECT_EQ(soundFrames(left, start, end), end - start) << "a block without sound";
    EXPECT_LE(cut - calledAt, kEffectRate * 60 / 1000) << "heard " << (cut - calledAt) * 1000 / kEffectRate << " ms after the call";
    EXPECT_LT(largestStep(left, start, end), 0.3 * 2 * M_PI * 440 / kEffectRate * 1.5);
    // The position published once the cut was passed: the target plus the frames played since.
    EXPECT_EQ(lagAfter, lagBefore + cut - kTarget);
    BASS_StreamFree(channel);
    BASS_StreamFree(reference);
}

TEST(ChangesHeard, ASeekWhileHeardThatTheSourceRefusesFailsAndTheSoundPlaysOnUntouched) {
    constexpr int64_t kLength = kEffectRate;
    DeviceSession session(kWavDevice);
    ASSERT_TRUE(session.ok());
    const VpHandle channel =
        platform::createChannel(std::make_unique<LimitedSeeks>(codedTone(kLength, 0.3), kEffectRate / 2), 0);
    ASSERT_NE(channel, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
    ASSERT_TRUE(waitUntil([&] { return framesAt(channel) >= kEffectRate / 10; }));
    EXPECT_FALSE(BASS_ChannelSetPosition(channel, kEffectRate * 3 / 4 * 4));
    EXPECT_EQ(BASS_ErrorGetCode(), VP_ERROR_POSITION);
    EXPECT_LT(framesAt(channel), static_cast<uint64_t>(kEffectRate / 2)) << "the position moved";
    ASSERT_TRUE(playToEnd(channel));
    EXPECT_EQ(framesAt(channel), static_cast<uint64_t>(kLength));
    const auto right = velmor::test::channel(session.finish(), 1);
    const int64_t start = firstAbove(right, 0.0f), end = lastAbove(right, 0.0f) + 1;
    ASSERT_GE(start, 0);
    int64_t played = 0;
    while (start + played < end && codeIn(right[start + played]) == played % kCodeSpan) ++played;
    EXPECT_EQ(played, kLength);
    BASS_StreamFree(channel);
}

}  // namespace
}  // namespace velmor::test

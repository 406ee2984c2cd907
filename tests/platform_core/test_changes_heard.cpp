// Changes made while a channel is heard: the read-ahead is replaced from about one device
// period on, so the change is heard at once, with no click and nothing lost or played twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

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

}  // namespace
}  // namespace velmor::test

// Effects heard on a playing device: a channel's effect reaches the output, and the device's
// environments give the whole mix a tail of the preset's (or the set) decay time.
#include <gtest/gtest.h>

#include "effect_render.h"
#include "harness.h"

namespace velmor::test {
namespace {

struct EchoBlock { float wetDryMix, feedback, leftDelay, rightDelay; int32_t panDelay; };

// Plays `samples` (stereo) on the WAV device after `prepare` and returns what the device wrote.
template <class Prepare>
Audio playThrough(std::vector<float> samples, Prepare &&prepare) {
    DeviceSession session(kWavDevice);
    EXPECT_TRUE(session.ok());
    const VpHandle channel = platform::createChannel(std::make_unique<SamplesSource>(std::move(samples), 2), 0);
    EXPECT_NE(channel, 0u);
    prepare(channel);
    EXPECT_TRUE(playToEnd(channel));
    BASS_StreamFree(channel);
    return session.finish();
}

TEST(EffectsPlayed, AChannelEffectIsHeardOnTheDevice) {
    std::vector<float> click = silenceOf(0.3);
    click[2 * 2205] = click[2 * 2205 + 1] = 0.8f;
    const EchoBlock echo{50, 0, 100, 100, 0};
    const Audio out = playThrough(click, [&](VpHandle channel) {
        const VpHandle fx = BASS_ChannelSetFX(channel, VP_FX_ECHO, 0);
        ASSERT_NE(fx, 0u);
        ASSERT_TRUE(BASS_FXSetParameters(fx, &echo));
    });
    const auto left = channel(out, 0);
    const int64_t at = firstAbove(left, 0.1f);
    ASSERT_GE(at, 0);
    EXPECT_NEAR(left[at], 0.4f, 0.01f);
    EXPECT_NEAR(left[at + 4410], 0.4f, 0.01f);
    EXPECT_EQ(lastAbove(left, 0.1f), at + 4410);
}

// Announces more than it holds, as a file cut short does.
class ShortOfItsLength : public SamplesSource {
public:
    ShortOfItsLength(std::vector<float> samples, int64_t announced) : SamplesSource(std::move(samples), 2), announced_(announced) {}
    int64_t lengthFrames() const override { return announced_; }

private:
    int64_t announced_;
};

TEST(EffectsPlayed, AnEffectSetBeforeTheSoundIsHeardLeavesItsRealEndInPlace) {
    // Setting the effect decodes the unheard read-ahead again: the end found afterwards is
    // still where the data ends, and the length follows it.
    DeviceSession session(kWavDevice);
    ASSERT_TRUE(session.ok());
    const auto samples = tone(440, 0.3, 0.5);
    const VpHandle channel = platform::createChannel(std::make_unique<ShortOfItsLength>(samples, 44100), 0);
    ASSERT_NE(channel, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(channel, 0));  // decodes its read-ahead
    ASSERT_TRUE(BASS_ChannelPause(channel));
    ASSERT_NE(BASS_ChannelSetFX(channel, VP_FX_ECHO, 0), 0u);
    ASSERT_TRUE(playToEnd(channel));
    const uint64_t length = BASS_StreamGetLength(channel);
    EXPECT_EQ(length, BASS_ChannelGetPosition(channel));
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(channel, length), 0.3, 1e-5);
    BASS_StreamFree(channel);
}

TEST(EffectsPlayed, EnvironmentsGiveTheMixATailOfTheirDecayTime) {
    struct Case {
        int32_t environment;
        float decay;     // -1: the preset's
        double expected; // seconds
    };
    const Case cases[] = {{2, -1.0f, 0.4}, {3, -1.0f, 1.499}, {0, 0.8f, 0.8}};
    const auto burst = joined(tone(300, 0.1, 0.5), silenceOf(2.0));
    for (const Case &c : cases) {
        const Audio out = playThrough(burst, [&](VpHandle) {
            ASSERT_TRUE(BASS_SetEAXParameters(c.environment, -1.0f, c.decay, -1.0f));
        });
        const auto left = channel(out, 0);
        const int64_t start = firstAbove(left, 0.05f);
        ASSERT_GE(start, 0);
        const auto tail = static_cast<size_t>(start + 0.11 * out.rate);
        EXPECT_NEAR(decaySeconds(left, tail, out.rate), c.expected, 0.2 * c.expected) << c.environment;
    }
}

TEST(EffectsPlayed, ZeroMixVolumeLeavesTheMixDryAndBadValuesAreRefused) {
    const auto burst = joined(tone(300, 0.1, 0.5), silenceOf(0.5));
    const Audio out = playThrough(burst, [](VpHandle) {
        ASSERT_TRUE(BASS_SetEAXParameters(7, -1.0f, -1.0f, -1.0f));
        ASSERT_TRUE(BASS_SetEAXParameters(-1, 0.0f, -1.0f, -1.0f));
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const struct {
            int32_t environment;
            float volume, decay, damping;
        } bad[] = {{26, -1, -1, -1}, {-2, -1, -1, -1}, {-1, 1.5f, -1, -1}, {-1, nan, -1, -1},
                   {-1, -1, 0.05f, -1}, {-1, -1, 21, -1}, {-1, -1, -1, 2.5f}};
        for (const auto &b : bad) {
            EXPECT_FALSE(BASS_SetEAXParameters(b.environment, b.volume, b.decay, b.damping)) << b.environment;
            EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));
        }
    });
    const auto left = channel(out, 0);
    const int64_t start = firstAbove(left, 0.05f);
    ASSERT_GE(start, 0);
    // The burst, then nothing: the environment is off and the refused calls changed nothing.
    EXPECT_LE(lastAbove(left, 1.0f / 32768), start + static_cast<int64_t>(0.1 * out.rate) + 10);
}

TEST(EffectsPlayed, DeviceInfoReportsEnvironmentsAndTheFullEffectSet) {
    DeviceSession session(kNullDevice);
    ASSERT_TRUE(session.ok());
    VpDeviceInfo info{};
    info.size = sizeof info;
    ASSERT_TRUE(BASS_GetInfo(&info));
    EXPECT_EQ(info.eax, 1);
    EXPECT_EQ(info.dsver, 8u);
}

}  // namespace
}  // namespace velmor::test

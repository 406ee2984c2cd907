// Effects, equalizer bands and EAX on a player, through the engine's interface: the refusals in
// their order, parameters kept and re-applied, bands heard on the output, and effects carried
// over to a sound that replaces another.
#include <cstring>

#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

struct EchoBlock {
    float wetDryMix, feedback, leftDelay, rightDelay;
    int32_t panDelay;
    bool operator==(const EchoBlock &) const = default;
};

constexpr int16_t kChorus = 0, kEcho = 3;

// Two tones, 100 Hz and 1 kHz, each at `amplitude`.
Audio twoTones(double seconds, double amplitude = 0.1) {
    Audio a = sine(100, seconds, kRate, 2, amplitude);
    const Audio b = sine(1000, seconds, kRate, 2, amplitude);
    for (size_t i = 0; i < a.samples.size(); ++i) a.samples[i] += b.samples[i];
    return a;
}

double amplitudeOf(const std::vector<float> &mono, double hz) {
    double re = 0, im = 0;
    for (size_t i = 0; i < mono.size(); ++i) {
        re += mono[i] * std::cos(2 * M_PI * hz * static_cast<double>(i) / kRate);
        im += mono[i] * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate);
    }
    return 2 * std::hypot(re, im) / static_cast<double>(mono.size());
}

class EngineEffects : public PlaybackTest {
protected:
    void load(double seconds = 2.0) { ASSERT_EQ(djLoadSound(player, writeSound("tones.wav", twoTones(seconds)).c_str()), 0); }
};

TEST_F(EngineEffects, RefusalsComeInTheirOrder) {
    EchoBlock block{};
    EXPECT_EQ(djSetDirectXEffect(99, 9, 1), DJ_ERR_RANGE);  // the type before the player
    EXPECT_EQ(djGetDirectXEffect(99, -1), DJ_ERR_RANGE);
    EXPECT_EQ(djSetDirectXEffect(99, kEcho, 1), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djSetDirectXEffect(player, kEcho, 1), DJ_ERR_NO_SOUND);
    EXPECT_EQ(djGetDirectXEffect(player, kEcho), DJ_ERR_NO_SOUND);
    EXPECT_EQ(djGetDirectXEffectParameters(player, kEcho, &block), DJ_ERR_NO_SOUND);
    EXPECT_EQ(djSetEAXEffect(player, 0), DJ_ERR_NO_SOUND);
    EXPECT_EQ(djSetEqualizerBand(player, 60, 1000, 12, 1), DJ_ERR_NO_SOUND);  // the sound before the band
    EXPECT_EQ(djSetEqualizerBandGain(99, 0, 6), DJ_ERR_NO_PLAYER);
    load();
    EXPECT_EQ(djSetDirectXEffectParameters(player, kEcho, &block), DJ_ERR_FX_INACTIVE);
    EXPECT_EQ(djSetEqualizerBandGain(player, 0, 6), DJ_ERR_EQ_INACTIVE);
    struct Band {
        int16_t band;
        uint32_t frequency;
        int16_t bandwidth, gain;
        int32_t expected;
    };
    const Band bands[] = {{50, 1000, 12, 0, DJ_ERR_RANGE}, {-1, 1000, 12, 0, DJ_ERR_RANGE}, {0, 79, 12, 0, DJ_ERR_RANGE},
                          {0, 16001, 12, 0, DJ_ERR_RANGE}, {0, 1000, 0, 0, DJ_ERR_RANGE}, {0, 1000, 37, 0, DJ_ERR_RANGE},
                          {0, 1000, 12, 16, DJ_ERR_RANGE}, {0, 1000, 12, -16, DJ_ERR_RANGE}, {0, 80, 1, -15, DJ_OK},
                          {1, 16000, 36, 15, DJ_OK}, {49, 1000, 12, 0, DJ_OK}};
    for (const Band &b : bands)
        EXPECT_EQ(djSetEqualizerBandAndGain(player, b.band, b.frequency, b.bandwidth, b.gain, 1), b.expected)
            << b.band << " " << b.frequency << " " << b.bandwidth << " " << b.gain;
    EXPECT_EQ(djSetEqualizerBand(player, 2, 16001, 12, 1), DJ_ERR_RANGE);
    EXPECT_EQ(djSetEqualizerBandGain(player, 0, 16), DJ_ERR_RANGE);
    EXPECT_EQ(djSetEAXEffect(player, 26), DJ_ERR_RANGE);
    EXPECT_EQ(djSetEAXEffect(player, -2), DJ_ERR_RANGE);
    EXPECT_EQ(djSetEAXEffect(player, 25), DJ_OK);
    EXPECT_EQ(djSetEAXEffect(player, -1), DJ_OK);
    EXPECT_EQ(djIsEaxAvailable(player), 1);
    EXPECT_EQ(djIsDX8Available(player), 1);
    EXPECT_EQ(djIsEaxAvailable(99), 0);
    EXPECT_EQ(djIsDX8Available(99), 0);
}

TEST_F(EngineEffects, ParametersAreKeptAndAppliedAgainWhenSwitchedOn) {
    load();
    const EchoBlock defaults{50, 50, 500, 500, 0}, mine{30, 20, 100, 200, 1};
    EchoBlock read{};
    // Read while off: the platform's defaults, and the effect stays off.
    EXPECT_EQ(djGetDirectXEffectParameters(player, kEcho, &read), DJ_OK);
    EXPECT_EQ(read, defaults);
    EXPECT_EQ(djGetDirectXEffect(player, kEcho), 0);
    ASSERT_EQ(djSetDirectXEffect(player, kEcho, 1), DJ_OK);
    EXPECT_EQ(djGetDirectXEffect(player, kEcho), 1);
    ASSERT_EQ(djSetDirectXEffectParameters(player, kEcho, &mine), DJ_OK);
    // On a second time: attached anew with the kept parameters.
    ASSERT_EQ(djSetDirectXEffect(player, kEcho, 1), DJ_OK);
    ASSERT_EQ(djGetDirectXEffectParameters(player, kEcho, &read), DJ_OK);
    EXPECT_EQ(read, mine);
    // Off, then on: the platform's defaults again.
    ASSERT_EQ(djSetDirectXEffect(player, kEcho, 0), DJ_OK);
    EXPECT_EQ(djGetDirectXEffect(player, kEcho), 0);
    ASSERT_EQ(djSetDirectXEffect(player, kEcho, 1), DJ_OK);
    ASSERT_EQ(djGetDirectXEffectParameters(player, kEcho, &read), DJ_OK);
    EXPECT_EQ(read, defaults);
    // An effect never given parameters, on twice: its kept block is all zero, and applied.
    ASSERT_EQ(djSetDirectXEffect(player, kChorus, 1), DJ_OK);
    ASSERT_EQ(djSetDirectXEffect(player, kChorus, 1), DJ_OK);
    std::array<uint8_t, 28> chorus{};
    chorus.fill(0xEE);
    ASSERT_EQ(djGetDirectXEffectParameters(player, kChorus, chorus.data()), DJ_OK);
    EXPECT_EQ(chorus, (std::array<uint8_t, 28>{}));
    // Closing the sound switches everything off.
    ASSERT_EQ(djCloseSound(player), DJ_OK);
    load();
    EXPECT_EQ(djGetDirectXEffect(player, kEcho), 0);
    EXPECT_EQ(djGetDirectXEffect(player, kChorus), 0);
}

TEST_F(EngineEffects, BandsAreHeardOnceEachAndTheirGainSignIsInverted) {
    load(3.0);
    // Band 3 on twice: one band, +12 dB at 1 kHz (x4), 100 Hz untouched.
    ASSERT_EQ(djSetEqualizerBandAndGain(player, 3, 1000, 12, 12, 1), DJ_OK);
    ASSERT_EQ(djSetEqualizerBandAndGain(player, 3, 1000, 12, 12, 1), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitUntil([&] { return djGetCurrentPos(player) >= 1200; }));
    ASSERT_EQ(djPauseSound(player), DJ_OK);
    // +12 given to the gain function lowers the band by 12 dB.
    ASSERT_EQ(djSetEqualizerBandGain(player, 3, 12), DJ_OK);
    ASSERT_EQ(djResumeSound(player), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));
    const Audio out = rendered();
    const auto left = channel(out, 0);
    const int64_t start = firstAbove(left, 0.01f);
    ASSERT_GE(start, 0);
    // The first second (after the band's first 0.2 s) and the last half second before the end.
    const std::vector<float> before(left.begin() + start + kRate / 5, left.begin() + start + kRate);
    const int64_t end = lastAbove(left, 0.01f);
    const std::vector<float> after(left.begin() + end - kRate * 6 / 10, left.begin() + end - kRate / 10);
    EXPECT_GE(amplitudeOf(before, 1000) / 0.1, 3.5);
    EXPECT_LE(amplitudeOf(before, 1000) / 0.1, 4.5);
    EXPECT_NEAR(20 * std::log10(amplitudeOf(before, 100) / 0.1), 0.0, 1.0);
    EXPECT_NEAR(20 * std::log10(amplitudeOf(after, 1000) / 0.1), -12.0, 1.0);
    EXPECT_NEAR(20 * std::log10(amplitudeOf(after, 100) / 0.1), 0.0, 1.0);
}

TEST_F(EngineEffects, ASoundThatReplacesAnotherKeepsItsEffects) {
    load();
    const EchoBlock echo{50, 0, 200, 200, 0};
    ASSERT_EQ(djSetDirectXEffect(player, kEcho, 1), DJ_OK);
    ASSERT_EQ(djSetDirectXEffectParameters(player, kEcho, &echo), DJ_OK);
    // A click 0.1 s into a new sound, loaded over the first.
    Audio click = silence(0.6, kRate, 2);
    click.samples[2 * 4410] = click.samples[2 * 4410 + 1] = 0.8f;
    ASSERT_EQ(djLoadSound(player, writeSound("click.wav", click).c_str()), 0);
    EXPECT_EQ(djGetDirectXEffect(player, kEcho), 1);
    EchoBlock read{};
    ASSERT_EQ(djGetDirectXEffectParameters(player, kEcho, &read), DJ_OK);
    EXPECT_EQ(read, echo);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));
    const auto left = channel(rendered(), 0);
    const int64_t at = firstAbove(left, 0.1f);
    ASSERT_GE(at, 0);
    EXPECT_NEAR(left[at], 0.4f, 0.01f);
    EXPECT_NEAR(left[at + kRate / 5], 0.4f, 0.01f);  // the repeat, 200 ms on
}

}  // namespace
}  // namespace velmor::test

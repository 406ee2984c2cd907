// Tempo, rate, pitch, volume and balance: what reaches the channel, what is heard, and that the
// values stay in force for the next sound.
#include <cmath>

#include "platform_api.h"
#include "player.h"
#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

// Fixture that reads back, straight from the platform channel, what the engine applied to the
// player's current sound.
class TempoVolume : public PlaybackTest {
protected:
    static const engine::Platform &platform() { return engine::platform(); }
    // The channel handle is read under the player's own mutex, and the helpers query the platform
    // with it.
    uint32_t channelOf() {
        engine::CPlayer *p = engine::findPlayer(player);
        std::lock_guard lock(p->mutex);
        return p->channel;
    }
    struct Attributes {
        uint32_t freq = 0, volume = 0;
        int32_t pan = 0;
    };
    Attributes attributes() {
        Attributes a;
        // Volume reads on a 0..1000 scale (50 % gives 500) and pan on −100..100.
        platform().core.BASS_ChannelGetAttributes(channelOf(), &a.freq, &a.volume, &a.pan);
        return a;
    }
    struct Tempo {
        float tempo = 0, rate = 0, pitch = 0;
    };
    float stretchQuality() {
        float quality = -1.0f;
        // The start value of −1 tells a failed query apart from the standard quality 0.
        platform().core.BASS_ChannelGetAttribute(channelOf(), VP_ATTRIB_TEMPO_QUALITY, &quality);
        return quality;
    }
    Tempo tempoSettings() {
        Tempo t;
        // Rate reads in hertz, so an unset rate shows the sound's own sample rate.
        platform().fx.BASS_FX_TempoGet(channelOf(), &t.tempo, &t.rate, &t.pitch);
        return t;
    }
};

TEST_F(TempoVolume, PlainSoundRefusesTempoRateAndPitchAndKeepsNothing) {
    const std::string path = writeSound("ramp.wav", ramp(1.0));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    // A sound loaded without mixing refuses all three settings with DJ_ERR_NOT_MIXING.
    EXPECT_EQ(djSetTempoPerc(player, 10.0f), DJ_ERR_NOT_MIXING);
    EXPECT_EQ(djSetRatePerc(player, 10.0f), DJ_ERR_NOT_MIXING);
    EXPECT_EQ(djSetPitch(player, 3), DJ_ERR_NOT_MIXING);
    EXPECT_EQ(events.count(DJ_EVENT_DURATION_CHANGED), 0);
    // Nothing was stored: a mixing sound loaded next plays at the sound's own speed.
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    // After the refused calls, the mixing load shows no tempo, the sound's own rate and no pitch.
    const Tempo t = tempoSettings();
    EXPECT_FLOAT_EQ(t.tempo, 0.0f);
    EXPECT_FLOAT_EQ(t.rate, 44100.0f) << "an unset rate is the sound's own rate";
    EXPECT_FLOAT_EQ(t.pitch, 0.0f);
    EXPECT_EQ(djGetSoundDuration(player), 1000);
}

TEST_F(TempoVolume, RateInPercentOfTheSoundsOwnRate) {
    const std::string path = writeSound("ramp.wav", ramp(1.0));
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djSetRatePerc(player, 50.0f), DJ_OK);
    // +50 % of 44100 Hz is 66150 Hz, and the duration becomes 1000 / 1.5 = 666.7, about 667 ms.
    EXPECT_FLOAT_EQ(tempoSettings().rate, 66150.0f);
    EXPECT_EQ(events.count(DJ_EVENT_DURATION_CHANGED), 1);
    EXPECT_NEAR(djGetSoundDuration(player), 667, 1);
}

TEST_F(TempoVolume, VolumeInPercentAndInTheNaturalLogDecibelForm) {
    const std::string path = writeSound("ramp.wav", ramp(1.0));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djSetPlayerVolume(player, 50.0f, 0), DJ_OK);
    // 50 % maps to 500 on the platform's 1000 scale.
    EXPECT_EQ(attributes().volume, 500u);
    EXPECT_FLOAT_EQ(djGetPlayerVolume(player, 0), 50.0f);
    // The decibel form is 20 ln(v), using the natural log: 20 ln 0.5 = −13.86.
    EXPECT_NEAR(djGetPlayerVolume(player, 1), 20.0 * std::log(0.5), 1e-4);  // about -13.86

    ASSERT_EQ(djSetPlayerVolume(player, -13.87f, 1), DJ_OK);
    EXPECT_EQ(attributes().volume, 499u) << "100 e^(-13.87 / 20) = 49.97 %, fraction of the platform value dropped";
    ASSERT_EQ(djSetPlayerVolume(player, -100.0f, 1), DJ_OK);
    EXPECT_EQ(attributes().volume, 0u);
    EXPECT_FLOAT_EQ(djGetPlayerVolume(player, 1), -100.0f);
    ASSERT_EQ(djSetPlayerVolume(player, 0.0f, 1), DJ_OK);
    // e^(0 / 20) = 1, so 0 dB maps to 1000.
    EXPECT_EQ(attributes().volume, 1000u) << "0 dB is full volume";

    // Values that are no volume are refused and leave the volume as it was.
    ASSERT_EQ(djSetPlayerVolume(player, 30.0f, 0), DJ_OK);
    // NaN and both infinities are refused in both scales, and the 30 % set just before stays at
    // 300.
    for (const float bad : {NAN, INFINITY, -INFINITY}) {
        for (const int16_t scale : {0, 1}) {
            EXPECT_EQ(djSetPlayerVolume(player, bad, scale), DJ_ERR_RANGE) << bad << " scale " << scale;
            EXPECT_EQ(attributes().volume, 300u);
        }
    }
    EXPECT_EQ(djSetPlayerVolume(player, 1e30f, 1), DJ_ERR_RANGE) << "so many decibels are no number either";
}

TEST_F(TempoVolume, BalanceSetsTwiceThePanAndReadsBackOnAZeroToHundredScale) {
    const std::string path = writeSound("ramp.wav", ramp(1.0));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    struct Case {
        int16_t balance;
        int32_t pan;
        int16_t reported;
    };
    // The pan is twice the balance and the reading is balance + 50. For example, 25 gives pan 50
    // and reading 75, and −1 gives −2 and 49.
    for (const Case c : {Case{25, 50, 75}, Case{-50, -100, 0}, Case{0, 0, 50}, Case{50, 100, 100}, Case{-1, -2, 49}}) {
        ASSERT_EQ(djSetPlayerBalance(player, c.balance), DJ_OK);
        EXPECT_EQ(attributes().pan, c.pan) << c.balance;
        EXPECT_EQ(djGetPlayerBalance(player), c.reported) << c.balance;
    }
}

TEST_F(TempoVolume, SettingsMadeForOneSoundAreInForceForTheNext) {
    const std::string first = writeSound("first.wav", ramp(1.0));
    const std::string second = writeSound("second.wav", sine(440.0, 2.0, 22050));
    ASSERT_EQ(djLoadSoundForMixing(player, first.c_str()), DJ_OK);
    ASSERT_EQ(djSetPlayerVolume(player, 40.0f, 0), DJ_OK);
    ASSERT_EQ(djSetPlayerBalance(player, -20), DJ_OK);
    ASSERT_EQ(djSetTempoPerc(player, 20.0f), DJ_OK);
    ASSERT_EQ(djSetRatePerc(player, -10.0f), DJ_OK);
    ASSERT_EQ(djSetPitch(player, 3), DJ_OK);

    // The second sound is 2 s at 22050 Hz. Volume 40 % reads 400 and balance −20 reads pan −40,
    // while tempo and pitch carry over as set.
    ASSERT_EQ(djLoadSoundForMixing(player, second.c_str()), DJ_OK);
    const Attributes a = attributes();
    EXPECT_EQ(a.volume, 400u);
    EXPECT_EQ(a.pan, -40);
    const Tempo t = tempoSettings();
    EXPECT_FLOAT_EQ(t.tempo, 20.0f);
    EXPECT_FLOAT_EQ(t.rate, 22050.0f * 0.9f) << "the rate follows the new sound's own rate";
    EXPECT_FLOAT_EQ(t.pitch, 3.0f);
    // Tempo 1.2 and rate 0.9 combine: 2000 / 1.08 = 1851.9 ms.
    EXPECT_NEAR(djGetSoundDuration(player), 2000.0 / (1.2 * 0.9), 2);
}

TEST_F(TempoVolume, StretchQualityIsAPlayerSettingForEveryMixingSound) {
    // −1, 2 and 100 are refused; the two named qualities read back as attribute 1.0 (high) and 0.0
    // (standard).
    for (const int16_t refused : {-1, 2, 100}) EXPECT_EQ(djSetStretchQuality(player, refused), DJ_ERR_RANGE) << refused;
    // An index seven past the fixture's player is no player.
    EXPECT_EQ(djSetStretchQuality(static_cast<int16_t>(player + 7), DJ_STRETCH_HIGH), DJ_ERR_NO_PLAYER);

    // Chosen before any sound, it reaches the first tempo stream.
    ASSERT_EQ(djSetStretchQuality(player, DJ_STRETCH_HIGH), DJ_OK);
    const std::string path = writeSound("ramp.wav", ramp(1.0));
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    EXPECT_EQ(stretchQuality(), 1.0f);

    // Changed on a loaded tempo stream, at once.
    ASSERT_EQ(djSetStretchQuality(player, DJ_STRETCH_STANDARD), DJ_OK);
    EXPECT_EQ(stretchQuality(), 0.0f);

    // A plain sound cannot stretch but the setting is kept for the next mixing sound.
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    // The plain sound accepts the setting with DJ_OK and keeps it until the next mixing load
    // applies it.
    EXPECT_EQ(djSetStretchQuality(player, DJ_STRETCH_HIGH), DJ_OK);
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    EXPECT_EQ(stretchQuality(), 1.0f);
}

}  // namespace
}  // namespace velmor::test

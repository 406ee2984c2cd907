// Positions and durations in caller time: with a tempo change they shrink or grow by the speed;
// clock elements stay in the sound's own time.
#include <cstring>

#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

// Fixture that adds a cheap 100 s sound to the PlaybackTest player, its events and its file
// helpers.
class CallerTime : public PlaybackTest {
protected:
    // A long sound that is cheap to write: 100 s of a quiet low tone, 8 kHz mono.
    std::string hundredSeconds() { return writeSound("long.wav", sine(50.0, 100.0, 8000, 1, 0.05)); }
};

TEST_F(CallerTime, FreshSoundIsStoppedAtTheStart) {
    ASSERT_EQ(djLoadSoundForMixing(player, hundredSeconds().c_str()), DJ_OK);
    EXPECT_EQ(djGetStatus(player), 3);
    EXPECT_EQ(djGetCurrentPos(player), 0);
    EXPECT_FLOAT_EQ(djGetCurrentPercentage(player), 0.0f);
    EXPECT_EQ(djGetSoundDuration(player), 100000);
    // 13 bytes fit "01:40:000" (100 s is 1 min 40 s) with its terminator.
    char text[13];
    EXPECT_EQ(djGetFormattedSoundDuration(player, text, sizeof text), 0);
    EXPECT_STREQ(text, "01:40:000");
}

TEST_F(CallerTime, TempoPlusTenPercentShortensDurationAndPositions) {
    ASSERT_EQ(djLoadSoundForMixing(player, hundredSeconds().c_str()), DJ_OK);
    djSetRewindOnEOF(player, 0);  // the end position below must stay where the seek put it
    ASSERT_EQ(djSetTempoPerc(player, 10.0f), DJ_OK);
    // The tempo change raises exactly one duration event, whose data is the new length in whole
    // seconds.
    ASSERT_EQ(events.count(DJ_EVENT_DURATION_CHANGED), 1);
    EXPECT_EQ(events.events().back().data, 90) << "100 s / 1.1 in whole seconds";
    // 100000 / 1.1 = 90909.09 ms; the tolerance of 2 absorbs rounding.
    EXPECT_NEAR(djGetSoundDuration(player), 90909, 2);
    EXPECT_EQ(djGetSoundDurationForMix(player), djGetSoundDuration(player));

    // A caller position of 45 s is 49.5 s of the sound.
    djSetScaleUnits(player, 0);
    // Unit 0 is milliseconds. 45000 caller ms × 1.1 = 49500 sound ms, which is 49.5 % of 100 s, so
    // element 1 (seconds) reads 49.
    ASSERT_EQ(djSeekSound(player, 45000), DJ_OK);
    EXPECT_NEAR(djGetCurrentPos(player), 45000, 2);
    EXPECT_NEAR(djGetCurrentPercentage(player), 49.5f, 0.01f);
    EXPECT_EQ(djGetCurrentPosElement(player, 1), 49) << "elements count the sound's own time";
    char text[16];
    // With hours and milliseconds both off, the string shows caller time as minutes and seconds.
    ASSERT_EQ(djGetCurrentPosString(player, 0, 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "00:45");

    // At the end: the caller sees the shortened length, the elements the sound's 100 s.
    djSetScaleUnits(player, 4);
    // In unit 4 a value of 100 reaches the end of the sound, which reads back as the shortened
    // 90909 caller ms.
    ASSERT_EQ(djSeekSound(player, 100), DJ_OK);
    djSetScaleUnits(player, 0);
    EXPECT_NEAR(djGetCurrentPos(player), 90909, 2);
    // The elements split the sound's own 100 s: 0 ms, 40 s, 1 min, 0 h.
    EXPECT_EQ(djGetCurrentPosElement(player, 0), 0);
    EXPECT_EQ(djGetCurrentPosElement(player, 1), 40);
    EXPECT_EQ(djGetCurrentPosElement(player, 2), 1);
    EXPECT_EQ(djGetCurrentPosElement(player, 3), 0);
}

TEST_F(CallerTime, SoundTimesStayInTheSoundsOwnTime) {
    uint32_t position = 1, duration = 1;
    // Before any load the player has no sound. An index seven past the fixture's player is no
    // player, even with a null duration pointer.
    EXPECT_EQ(djGetSoundTimes(player, &position, &duration), DJ_ERR_NO_SOUND);
    EXPECT_EQ(djGetSoundTimes(static_cast<int16_t>(player + 7), &position, nullptr), DJ_ERR_NO_PLAYER);
    ASSERT_EQ(djLoadSoundForMixing(player, hundredSeconds().c_str()), DJ_OK);
    ASSERT_EQ(djSetTempoPerc(player, 10.0f), DJ_OK);
    djSetScaleUnits(player, 0);
    ASSERT_EQ(djSeekSound(player, 45000), DJ_OK);  // caller time: 49.5 s of the sound
    ASSERT_EQ(djGetSoundTimes(player, &position, &duration), DJ_OK);
    // The position comes back in the sound's own time (45000 × 1.1), and the duration is unscaled.
    EXPECT_NEAR(position, 49500, 2);
    EXPECT_EQ(duration, 100000u);
    // Both pointers null is still a success, so either output is optional.
    EXPECT_EQ(djGetSoundTimes(player, nullptr, nullptr), DJ_OK);
}

TEST_F(CallerTime, RateChangeScalesLikeTempoAndPitchDoesNot) {
    ASSERT_EQ(djLoadSoundForMixing(player, hundredSeconds().c_str()), DJ_OK);
    // Pitch alone leaves the duration unchanged and raises no duration event.
    ASSERT_EQ(djSetPitch(player, 5), DJ_OK);
    EXPECT_EQ(djGetSoundDuration(player), 100000);
    EXPECT_EQ(events.count(DJ_EVENT_DURATION_CHANGED), 0);
    ASSERT_EQ(djSetRatePerc(player, -20.0f), DJ_OK);
    // −20 % rate gives a ratio of 0.8, so 100000 / 0.8 = 125000 ms and the event data is 125 s.
    EXPECT_NEAR(djGetSoundDuration(player), 125000, 2);
    EXPECT_EQ(events.events().back().data, 125);
}

TEST_F(CallerTime, UnitsApplyToThePositionAndNotToTheDuration) {
    ASSERT_EQ(djLoadSoundForMixing(player, hundredSeconds().c_str()), DJ_OK);
    // The seek is in unit 1 (75 s). Reading it back under each unit gives 75000 ms, 75 s, 1 min
    // (75 / 60 floored), 0 h, and 75 in unit 4 (75 % of 100 s), while the duration stays in
    // milliseconds under every unit.
    djSetScaleUnits(player, 1);
    ASSERT_EQ(djSeekSound(player, 75), DJ_OK);
    struct Case {
        int16_t unit;
        int32_t position;
    };
    for (const Case c : {Case{0, 75000}, Case{1, 75}, Case{2, 1}, Case{3, 0}, Case{4, 75}}) {
        djSetScaleUnits(player, c.unit);
        EXPECT_EQ(djGetCurrentPos(player), c.position) << "unit " << c.unit;
        EXPECT_EQ(djGetSoundDuration(player), 100000) << "unit " << c.unit;
    }
}

// A tracker module has no byte length to measure, so its position is counted from ticks while it
// plays.
TEST_F(CallerTime, ModuleTimeIsCountedWhilePlayingAndHeldWhilePaused) {
    const auto module = host.file("tune.mod");
    writeBytes(module, tinyModule());
    ASSERT_EQ(djLoadSound(player, module.c_str()), DJ_OK);
    ASSERT_GT(djGetSoundDuration(player), 500);
    djSetScaleUnits(player, 0);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitUntil([&] { return djGetCurrentPos(player) >= 300; }));
    ASSERT_EQ(djPauseSound(player), DJ_OK);
    const int32_t paused = djGetCurrentPos(player);
    const float percentage = djGetCurrentPercentage(player);
    // Comparing the value with its floor checks that the module percentage is whole.
    EXPECT_EQ(percentage, std::floor(percentage)) << "a module's percentage moves in whole steps";
    // For 100 ms the paused position must not move at all.
    EXPECT_FALSE(waitUntil([&] { return djGetCurrentPos(player) != paused; }, std::chrono::milliseconds(100)));
    ASSERT_EQ(djResumeSound(player), DJ_OK);
    // Counting resumes from the held value rather than restarting.
    EXPECT_TRUE(waitUntil([&] { return djGetCurrentPos(player) >= paused + 50; }));
}

}  // namespace
}  // namespace velmor::test

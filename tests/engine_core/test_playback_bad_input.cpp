// Every playback, position, tempo and volume function with a player that does not exist, a
// player without a sound, an unknown position unit and out-of-range arguments.
#include <cstring>
#include <functional>
#include <mutex>

#include "player.h"
#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

// Pairs a name for failure messages with a call that takes only a player number, so that every
// function runs through one loop.
struct Call {
    const char *name;
    std::function<int32_t(int16_t)> run;
};

// Functions returning a code, with the code an unknown player gives and the one an empty
// player gives.
struct CodeCase {
    Call call;
    int32_t unknownPlayer;
    int32_t emptyPlayer;
};

std::vector<CodeCase> codeCases() {
    // Each lambda captures its own copy of this 16-byte buffer, and mutable lets it write into
    // that copy. The size matches the 16 passed to each call.
    char text[16] = {};
    // Getters give -1 for an unknown player and -20 for one without a sound. djGetStatus gives 0
    // for both. The tempo, rate and pitch setters give -24 on an empty player. Float results are
    // cast, so -20.0f compares as -20.
    return {
        {{"djGetStatus", [](int16_t p) { return djGetStatus(p); }}, 0, 0},
        {{"djGetSoundDuration", [](int16_t p) { return djGetSoundDuration(p); }}, -1, -20},
        {{"djGetSoundDurationForMix", [](int16_t p) { return djGetSoundDurationForMix(p); }}, -1, -20},
        {{"djGetFormattedSoundDuration", [text](int16_t p) mutable { return djGetFormattedSoundDuration(p, text, 16); }}, -1, -20},
        {{"djGetCurrentPos", [](int16_t p) { return djGetCurrentPos(p); }}, -1, -20},
        {{"djGetCurrentPercentage", [](int16_t p) { return static_cast<int32_t>(djGetCurrentPercentage(p)); }}, -1, -20},
        {{"djGetCurrentPosElement", [](int16_t p) { return djGetCurrentPosElement(p, 1); }}, -1, -20},
        {{"djGetCurrentPosString", [text](int16_t p) mutable { return djGetCurrentPosString(p, 1, 1, text, 16); }}, -1, -20},
        // These reach the platform with the empty channel and return its error.
        {{"djPlaySound", [](int16_t p) { return djPlaySound(p, 0); }}, -1, -100},
        {{"djPlaySoundFromTo", [](int16_t p) { return djPlaySoundFromTo(p, 0, 100); }}, -1, -100},
        {{"djPauseSound", [](int16_t p) { return djPauseSound(p); }}, -1, -100},
        {{"djResumeSound", [](int16_t p) { return djResumeSound(p); }}, -1, -100},
        {{"djStopSound", [](int16_t p) { return djStopSound(p); }}, -1, -100},
        {{"djSeekSound", [](int16_t p) { return djSeekSound(p, 100); }}, -1, -100},
        {{"djRewindSound", [](int16_t p) { return djRewindSound(p); }}, -1, -100},
        {{"djForwardSound", [](int16_t p) { return djForwardSound(p); }}, -1, -100},
        {{"djSetTempoPerc", [](int16_t p) { return static_cast<int32_t>(djSetTempoPerc(p, 10.0f)); }}, -1, -24},
        {{"djSetRatePerc", [](int16_t p) { return static_cast<int32_t>(djSetRatePerc(p, 10.0f)); }}, -1, -24},
        {{"djSetPitch", [](int16_t p) { return static_cast<int32_t>(djSetPitch(p, 2)); }}, -1, -24},
        {{"djSetPlayerVolume", [](int16_t p) { return static_cast<int32_t>(djSetPlayerVolume(p, 50.0f, 0)); }}, -1, -20},
        {{"djGetPlayerVolume", [](int16_t p) { return static_cast<int32_t>(djGetPlayerVolume(p, 0)); }}, -1, -20},
        {{"djSetPlayerBalance", [](int16_t p) { return static_cast<int32_t>(djSetPlayerBalance(p, 10)); }}, -1, -20},
        {{"djGetPlayerBalance", [](int16_t p) { return static_cast<int32_t>(djGetPlayerBalance(p)); }}, -1, -20},
    };
}

class BadInput : public PlaybackTest {};

TEST_F(BadInput, UnknownAndEmptyPlayersReturnTheirCodes) {
    for (const CodeCase &c : codeCases()) {
        // player + 1 is a number no player was added under. -1 is checked too, since it is a valid
        // int16_t but not a player.
        EXPECT_EQ(c.call.run(player + 1), c.unknownPlayer) << c.call.name << " on an unknown player";
        EXPECT_EQ(c.call.run(-1), c.unknownPlayer) << c.call.name << " on player -1";
        EXPECT_EQ(c.call.run(player), c.emptyPlayer) << c.call.name << " on an empty player";
    }
    // None of these refusals raise an event.
    EXPECT_TRUE(events.events().empty());
}

TEST_F(BadInput, UnknownUnitIsRefusedWhereAPositionIsGivenOrTaken) {
    const std::string path = writeSound("ramp.wav", ramp(1.0));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    // The setter refuses 5 and returns 0. The unit is therefore forced below, under the player's
    // own mutex so the write does not race the poll thread.
    ASSERT_EQ(djSetScaleUnits(player, 5), 0) << "the setter refuses it";
    {
        // Only a unit that got past the setter can be unknown here.
        engine::CPlayer *p = engine::findPlayer(player);
        std::lock_guard lock(p->mutex);
        p->scaleUnits = -100;
    }
    // Each call that has to convert a position through the unit returns DJ_ERR_OTHER. Status 3
    // shows that the play request changed nothing.
    EXPECT_EQ(djPlaySoundFromTo(player, 0, 100), DJ_ERR_OTHER);
    EXPECT_EQ(djSeekSound(player, 100), DJ_ERR_OTHER);
    EXPECT_EQ(djGetCurrentPos(player), DJ_ERR_OTHER);
    EXPECT_EQ(djGetStatus(player), 3) << "nothing was started";
}

TEST_F(BadInput, ClockElementOutsideZeroToThreeIsOutOfRange) {
    const std::string path = writeSound("ramp.wav", ramp(1.0));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    // Only elements 0 to 3 are valid, so -1, 4 and the largest int16_t are all refused.
    for (int16_t element : {int16_t{-1}, int16_t{4}, int16_t{32767}})
        EXPECT_EQ(djGetCurrentPosElement(player, element), DJ_ERR_RANGE) << element;
    // At the start of the sound every element reads 0.
    for (int16_t element = 0; element <= 3; ++element) EXPECT_EQ(djGetCurrentPosElement(player, element), 0);
}

TEST_F(BadInput, FormattedTimeReturnsANegativeCountAndLeavesTheBufferAlone) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // A negative time is returned as it is, and the buffer is not touched.
    EXPECT_EQ(djGetFormattedTime(0, -20, buffer, sizeof buffer, 1, 1), -20);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(djGetFormattedTime(0, 5, buffer, sizeof buffer, 0, 1), 0);
    EXPECT_STREQ(buffer, "00:00:000");
    // 3723450 ms is 1 h 2 min 3 s 450 ms. A 6-byte buffer holds five characters and the
    // terminator, so "01:02" is all that is left.
    EXPECT_EQ(djGetFormattedTime(0, 3723450, buffer, 6, 1, 1), 0);
    EXPECT_STREQ(buffer, "01:02") << "cut to the buffer";
    // A null buffer still returns 0.
    EXPECT_EQ(djGetFormattedTime(0, 1000, nullptr, 16, 1, 1), 0) << "no buffer, nothing written";
}

TEST_F(BadInput, TempoRateAndPitchOutsideTheirRangesAreRefused) {
    const std::string path = writeSound("ramp.wav", ramp(1.0));
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    struct Case {
        float value;
        int16_t expected;
    };
    // ±90 is accepted at the boundary, while 90.5, -90.5 and NaN are refused with -3 by both
    // setters.
    for (const Case c : {Case{90.0f, 0}, Case{-90.0f, 0}, Case{90.5f, -3}, Case{-90.5f, -3}, Case{NAN, -3}}) {
        EXPECT_EQ(djSetTempoPerc(player, c.value), c.expected) << "tempo " << c.value;
        EXPECT_EQ(djSetRatePerc(player, c.value), c.expected) << "rate " << c.value;
    }
    // Pitch is accepted from -50 to 50 inclusive.
    EXPECT_EQ(djSetPitch(player, 51), DJ_ERR_RANGE);
    EXPECT_EQ(djSetPitch(player, -51), DJ_ERR_RANGE);
    EXPECT_EQ(djSetPitch(player, -50), DJ_OK);
    EXPECT_EQ(djSetPitch(player, 50), DJ_OK);
}

}  // namespace
}  // namespace velmor::test

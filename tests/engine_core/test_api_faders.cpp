// Faders through the exports: the configuration record and its defaults, the checks of
// djFaderInit in their order, djFaderExit, the refusals of djStartManualFading and the total
// mixing time.
#include <cstring>

#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

// Every test here starts with two players, `player` from PlaybackTest and `other` added here, and
// one fader, which djAddFader must report as 0.
class Faders : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        other = djAddPlayer(0);
        ASSERT_GE(other, 0);
        ASSERT_EQ(djAddFader(7, 0), 0);
    }

    // Writes one sine file of the given length and appends that same path `count` times to the
    // play list of player `number`. An ASSERT failing inside this helper only returns from the
    // helper, not from the test that called it.
    void addItems(int16_t number, const std::string &name, double seconds, int count) {
        const std::string path = writeSound(name, sine(440.0, seconds));
        for (int i = 0; i < count; ++i) ASSERT_EQ(djPlayListAddItem(number, path.c_str(), 1000), DJ_OK);
    }

    // Stays -1 until SetUp has added the second player.
    int16_t other = -1;
};

TEST_F(Faders, AFreshConfigurationByteForByte) {
    const FaderConfig *config = djGetFaderConfig(0);
    ASSERT_NE(config, nullptr);
    // The little-endian record as a caller reads it through the pointer.
    const uint8_t expected[48] = {1, 1, 0, 0,                 // fade-in, fade-out on; padding
                                  0x98, 0x3A, 0, 0,           // mixTime 15000
                                  0x88, 0x13, 0, 0,           // fadeOutLength 5000
                                  0xB8, 0x0B, 0, 0,           // fadeInLength 3000
                                  0x88, 0x13, 0, 0,           // cuePosition 5000
                                  0, 0, 0, 0,                 // fadeInDelay 0
                                  0xE8, 0x03, 0, 0,           // fadeOutDelay 1000
                                  0, 0, 0, 0,                 // fadeOutType 0; padding
                                  0x00, 0x00, 0x48, 0x42,     // bpmMin 50.0f
                                  0x00, 0x00, 0x5C, 0x43,     // bpmMax 220.0f
                                  0, 0, 0, 0,                 // reserved
                                  1, 0, 0, 0};                // reserved 1; padding
    // Compares the first 48 bytes behind the returned pointer, so field order, padding and the
    // little-endian float encoding are all fixed by this test.
    EXPECT_EQ(std::memcmp(config, expected, sizeof expected), 0);
    // With the defaults both fades are on, so the time is max(fadeOutDelay + fadeOutLength,
    // fadeInDelay + fadeInLength) = max(1000 + 5000, 0 + 3000) = 6000.
    EXPECT_EQ(djGetTotalMixingTime(0), 6000);
    // Only fader 0 exists, so index 1 is refused by both calls.
    EXPECT_EQ(djGetTotalMixingTime(1), DJ_ERR_OTHER);
    EXPECT_EQ(djGetFaderConfig(1), nullptr);
}

TEST_F(Faders, SetConfigCopiesTheRecordAndTheLivePointerActsAtOnce) {
    // A copy of the record, edited without touching the fader until djSetFaderConfig is called.
    FaderConfig config = *djGetFaderConfig(0);
    config.fadeOutEnabled = 0;
    config.fadeInLength = 2500;
    config.fadeInDelay = 700;
    ASSERT_EQ(djSetFaderConfig(0, &config), DJ_OK);
    EXPECT_EQ(djGetTotalMixingTime(0), 3200);  // max(1000 + 1, 700 + 2500)
    // Writing through the returned pointer changes the fader with no further set call: the time
    // goes back to max(1000 + 5000, 700 + 2500) = 6000.
    djGetFaderConfig(0)->fadeOutEnabled = 1;
    EXPECT_EQ(djGetTotalMixingTime(0), 6000);
    EXPECT_EQ(djSetFaderConfig(0, nullptr), DJ_ERR_RANGE);
    EXPECT_EQ(djSetFaderConfig(3, &config), DJ_ERR_OTHER);
}

TEST_F(Faders, InitChecksInTheirOrder) {
    struct Case {
        int16_t fader, mode, a, b;
        int16_t result;
    };
    // Traced through the cases, the checks run in this order: players out of range, the same
    // player twice, a mode above 1, an unknown fader, and in mode 1 an empty first list. For
    // example, fader 4 with mode 2 gives RANGE, not OTHER.
    for (const Case c : {Case{0, 0, 2, 2, DJ_ERR_NO_PLAYER},  // a beyond the players comes first
                         Case{0, 0, 0, 9, DJ_ERR_NO_PLAYER}, Case{0, 0, -1, 1, DJ_ERR_NO_PLAYER},
                         Case{0, 0, 1, 1, DJ_ERR_SAME_PLAYER}, Case{0, 2, 1, 1, DJ_ERR_SAME_PLAYER},
                         Case{0, 2, 0, 1, DJ_ERR_RANGE}, Case{4, 2, 0, 1, DJ_ERR_RANGE},
                         Case{4, 0, 0, 1, DJ_ERR_OTHER}, Case{0, 1, 0, 1, DJ_ERR_LIST1_EMPTY}}) {
        EXPECT_EQ(djFaderInit(c.fader, c.mode, c.a, c.b), c.result)
            << c.fader << " " << c.mode << " " << c.a << " " << c.b;
    }
    // A second fader is added, and the call must report 0.
    ASSERT_EQ(djAddFader(1, 1), 0);
    EXPECT_EQ(djFaderInit(1, 0, 0, 1), DJ_ERR_OTHER) << "base 1 + 1 is no player";
    EXPECT_EQ(djFaderInit(0, 0, 0, 1), DJ_OK);
}

TEST_F(Faders, PlayListModeNeedsTwoListsWithALongEnoughItem) {
    // Player's list gets two 3 s items, and other's list stays empty.
    addItems(player, "a.wav", 3.0, 2);
    EXPECT_EQ(djFaderInit(0, 1, player, other), DJ_ERR_LIST2_EMPTY);
    addItems(other, "b.wav", 3.0, 1);
    // Total mixing time 6000 + mix time 15000: no 3 s item is long enough.
    EXPECT_EQ(djFaderInit(0, 1, player, other), DJ_ERR_NO_LONG_ITEM);
    EXPECT_EQ(djStartManualFading(0), DJ_ERR_FADER_STATE) << "the players were not attached";
    // After these edits the total mixing time is max(0 + 500, 0 + 500) = 500, because fadeInDelay
    // keeps its default of 0.
    FaderConfig *config = djGetFaderConfig(0);
    config->mixTime = 1000;
    config->fadeOutDelay = 0;
    config->fadeOutLength = 500;
    config->fadeInLength = 500;
    EXPECT_EQ(djFaderInit(0, 1, player, other), DJ_OK);  // 3000 > 500 + 1000
}

TEST_F(Faders, StartRefusals) {
    // Only fader 0 exists.
    EXPECT_EQ(djStartManualFading(3), DJ_ERR_OTHER);
    EXPECT_EQ(djStartManualFading(0), DJ_ERR_FADER_STATE) << "never initialised";
    ASSERT_EQ(djFaderInit(0, 0, player, other), DJ_OK);
    EXPECT_EQ(djStartManualFading(0), DJ_ERR_FADER_STATE) << "no sound: neither playing nor idle";

    // The 30 s tone keeps both players playing for as long as the test needs.
    const std::string path = writeSound("tone.wav", sine(440.0, 30.0));
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djLoadSoundForMixing(other, path.c_str()), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_EQ(djPlaySound(other, 0), DJ_OK);
    // Clearing makes the count below see only events raised by the refused start.
    events.clear();
    EXPECT_EQ(djStartManualFading(0), DJ_ERR_BOTH_PLAYING);
    EXPECT_EQ(events.count(DJ_EVENT_MIX_STARTED), 0) << "nothing changes";
    EXPECT_EQ(djGetStatus(player), DJ_STATUS_PLAYING);
    EXPECT_EQ(djGetStatus(other), DJ_STATUS_PLAYING);
}

TEST_F(Faders, ExitDetachesThePlayers) {
    // Fader 0 exists but has no players attached, so the exit is refused the same way as for
    // unknown fader 2.
    EXPECT_EQ(djFaderExit(0), DJ_ERR_OTHER) << "no players yet";
    EXPECT_EQ(djFaderExit(2), DJ_ERR_OTHER);
    ASSERT_EQ(djFaderInit(0, 0, player, other), DJ_OK);
    EXPECT_EQ(djFaderExit(0), DJ_OK);
    EXPECT_EQ(djStartManualFading(0), DJ_ERR_FADER_STATE);
    // After the exit the fader accepts the players again, here with their roles swapped.
    EXPECT_EQ(djFaderInit(0, 0, other, player), DJ_OK) << "initialised again";
}

}  // namespace
}  // namespace velmor::test

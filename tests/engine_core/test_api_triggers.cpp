// Position triggers through the engine's interface: positions in each unit, the refusals, and
// the poll thread firing each armed trigger once, one per round, re-armed by moves and stops.
#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

constexpr int16_t kMs = 0, kSeconds = 1, kPercent = 4;

class EngineTriggers : public PlaybackTest {
protected:
    void load(double seconds = 4.0) { ASSERT_EQ(djLoadSound(player, writeSound("ramp.wav", ramp(seconds)).c_str()), 0); }

    // The trigger numbers reported so far, in order.
    std::vector<int32_t> fired() const {
        std::vector<int32_t> ids;
        for (const RecordedEvent &e : events.events())
            if (e.event == DJ_EVENT_TRIGGER) ids.push_back(e.data);
        return ids;
    }
    bool waitForTriggers(size_t count) {
        return waitUntil([&] { return fired().size() >= count; });
    }
};

TEST_F(EngineTriggers, PositionsAreCheckedAndDuplicatesRefused) {
    // Triggers can be added before any sound.
    ASSERT_EQ(djSetScaleUnits(player, kSeconds), 1);
    EXPECT_EQ(djAddTrigger(player, 7, 30), DJ_OK);
    EXPECT_EQ(djAddTrigger(player, 7, 40), DJ_ERR_TRIGGER_EXISTS);  // same number
    EXPECT_EQ(djAddTrigger(player, 9, 40), DJ_OK);                  // another time
    EXPECT_EQ(djAddTrigger(player, 10, 30), DJ_ERR_TRIGGER_EXISTS); // the same time
    EXPECT_EQ(djAddTrigger(player, 11, -1), DJ_ERR_RANGE);
    ASSERT_EQ(djSetScaleUnits(player, kPercent), 1);
    EXPECT_EQ(djAddTrigger(player, 8, 101), DJ_ERR_RANGE);
    EXPECT_EQ(djAddTrigger(player, 8, 100), DJ_OK);
    EXPECT_EQ(djAddTrigger(player, 12, 50), DJ_OK);
    EXPECT_EQ(djAddTrigger(player, 13, 50), DJ_ERR_TRIGGER_EXISTS);
    EXPECT_EQ(djAddTrigger(99, 1, 1), DJ_ERR_NO_PLAYER);
    // Removing needs a sound, even for a trigger that exists.
    EXPECT_EQ(djRemoveTrigger(player, 7), DJ_ERR_NO_SOUND);
    EXPECT_EQ(djRemoveTrigger(99, 7), DJ_ERR_NO_PLAYER);
    load();
    EXPECT_EQ(djRemoveTrigger(player, 7), DJ_OK);
    EXPECT_EQ(djRemoveTrigger(player, 7), DJ_ERR_NO_TRIGGER);
    EXPECT_EQ(djAddTrigger(player, 7, 60), DJ_OK);
}

TEST_F(EngineTriggers, PassedTriggersFireInOrderOneARoundAndOnlyOnce) {
    load();
    ASSERT_EQ(djSetScaleUnits(player, kPercent), 1);
    ASSERT_EQ(djAddTrigger(player, 20, 20), DJ_OK);
    ASSERT_EQ(djAddTrigger(player, 10, 10), DJ_OK);
    ASSERT_EQ(djSeekSound(player, 30), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitForTriggers(2));
    EXPECT_EQ(fired(), (std::vector<int32_t>{20, 10}));  // the one added first, first
    // Playing on past them fires nothing more.
    ASSERT_TRUE(waitUntil([&] { return djGetCurrentPercentage(player) > 45.0f; }));
    EXPECT_EQ(fired().size(), 2u);
}

TEST_F(EngineTriggers, SeekingBackArmsAgainAndSeekingOverFiresAtOnce) {
    load();
    ASSERT_EQ(djSetScaleUnits(player, kMs), 1);
    ASSERT_EQ(djAddTrigger(player, 1, 300), DJ_OK);
    ASSERT_EQ(djAddTrigger(player, 2, 3000), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitForTriggers(1));
    EXPECT_EQ(fired(), (std::vector<int32_t>{1}));
    // Back before the fired one: it fires again.
    ASSERT_EQ(djSeekSound(player, 100), DJ_OK);
    ASSERT_TRUE(waitForTriggers(2));
    // Forward over the armed one: it fires at once, well before the sound ends.
    ASSERT_EQ(djSeekSound(player, 3200), DJ_OK);
    ASSERT_TRUE(waitForTriggers(3));
    EXPECT_LT(djGetCurrentPos(player), 3900);
    EXPECT_EQ(fired(), (std::vector<int32_t>{1, 1, 2}));
    // A stop that rewinds arms every trigger: playing again fires the first again.
    ASSERT_EQ(djStopSound(player), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitForTriggers(4));
    EXPECT_EQ(fired().back(), 1);
}

}  // namespace
}  // namespace velmor::test

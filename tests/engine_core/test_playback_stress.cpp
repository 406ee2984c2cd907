// Loads (single sounds and list items), plays, seeks, moves and closes from two threads while the poll thread watches: nothing
// may crash, race or deadlock (run under the sanitizers).
#include <atomic>
#include <random>
#include <thread>

#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

class PlaybackStress : public PlaybackTest {};

void workOn(int16_t player, const std::vector<std::string> &paths, unsigned seed, const std::atomic<bool> &stop) {
    std::mt19937 random(seed);
    while (!stop) {
        const std::string &path = paths[random() % paths.size()];
        switch (random() % 10) {
            case 0: djLoadSound(player, path.c_str()); break;
            case 1: djLoadSoundForMixing(player, path.c_str()); break;
            case 2: djPlaySound(player, 0); break;
            case 3: djPlaySoundFromTo(player, 0, 50); break;
            case 4: djSeekSound(player, static_cast<uint32_t>(random() % 1000)); break;
            case 5: djForwardSound(player); break;
            case 6: djPauseSound(player); break;
            case 7: djCloseSound(player); break;
            case 8: djPlayListExecAt(player, static_cast<int16_t>(random() % paths.size())); break;  // a list item's load
            default:
                djGetCurrentPos(player);
                djGetCurrentPercentage(player);
                djSetTempoPerc(player, static_cast<float>(random() % 40) - 20.0f);
                break;
        }
    }
}

TEST_F(PlaybackStress, TwoThreadsReplaceAndCloseSoundsUnderThePollThread) {
    const std::vector<std::string> paths = {writeSound("a.wav", ramp(0.3)), writeSound("b.wav", sine(300.0, 0.5)),
                                            writeSound("c.wav", ramp(0.2, 22050))};
    const int16_t second = djAddPlayer(1);
    ASSERT_GE(second, 0);
    djSetScaleUnits(player, 0);
    djSetScaleUnits(second, 0);
    for (const std::string &path : paths) {
        ASSERT_GE(djPlayListAddItem(player, path.c_str(), 32767), 0);
        ASSERT_GE(djPlayListAddItem(second, path.c_str(), 32767), 0);
    }

    std::atomic<bool> stop{false};
    std::thread one([&] { workOn(player, paths, 1, stop); });
    std::thread two([&] { workOn(player, paths, 2, stop); });
    std::thread three([&] { workOn(second, paths, 3, stop); });
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the length of the stress itself
    stop = true;
    one.join();
    two.join();
    three.join();

    // Still working afterwards: a sound loads, plays to its end and reports it.
    events.clear();
    ASSERT_EQ(djLoadSound(player, paths[0].c_str()), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    EXPECT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));
}

}  // namespace
}  // namespace velmor::test

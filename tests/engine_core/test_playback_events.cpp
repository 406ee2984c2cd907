// Playback control as a host sees it: the events of each operation in order, the status they
// leave, and where the sound goes on after moves.
#include <algorithm>
#include <thread>

#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

class PlaybackEvents : public PlaybackTest {
protected:
    // Waits until the player's position (in ms) has reached `ms`.
    bool playedTo(int32_t ms) {
        // The unit is set to milliseconds on every call so that the position can be compared with
        // ms.
        djSetScaleUnits(player, 0);
        return waitUntil([&] { return djGetCurrentPos(player) >= ms; });
    }
    // Gives the poll thread a few rounds to report something it should not.
    bool anotherEventWithin(int32_t event, int countNow, std::chrono::milliseconds time) {
        // Gives true only if a further event of this kind arrives within the given time. The tests
        // expect false, so each such check waits out the full time.
        return waitUntil([&] { return events.count(event) > countNow; }, time);
    }
};

// Status 3 is loaded and stopped, 1 is playing, 2 is paused and 0 means no sound. Resume raises a
// second PLAYING event and no event of its own.
TEST_F(PlaybackEvents, LoadPlayPauseResumeStopCloseInOrderOnTheCallersThread) {
    const std::string path = writeSound("ramp.wav", ramp(3.0));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    EXPECT_EQ(djGetStatus(player), 3);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    EXPECT_EQ(djGetStatus(player), 1);
    ASSERT_TRUE(playedTo(100));
    ASSERT_EQ(djPauseSound(player), DJ_OK);
    EXPECT_EQ(djGetStatus(player), 2);
    ASSERT_EQ(djResumeSound(player), DJ_OK);
    EXPECT_EQ(djGetStatus(player), 1);
    ASSERT_EQ(djStopSound(player), DJ_OK);
    EXPECT_EQ(djGetStatus(player), 3);
    ASSERT_EQ(djCloseSound(player), DJ_OK);
    EXPECT_EQ(djGetStatus(player), 0);

    EXPECT_EQ(eventCodes(), (std::vector<int32_t>{DJ_EVENT_LOADED, DJ_EVENT_PLAYING, DJ_EVENT_PAUSED, DJ_EVENT_PLAYING,
                                                  DJ_EVENT_STOPPED, DJ_EVENT_CLOSED}));
    for (const RecordedEvent &e : events.events()) {
        // Every event is raised on the thread that made the call, not on the poll thread.
        EXPECT_EQ(e.thread, std::this_thread::get_id()) << "event " << e.event;
        EXPECT_EQ(e.number, player);
    }
}

TEST_F(PlaybackEvents, PlayOnAPausedSoundResumesIt) {
    const std::string path = writeSound("ramp.wav", ramp(3.0));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(playedTo(200));
    ASSERT_EQ(djPauseSound(player), DJ_OK);
    const int32_t pausedAt = djGetCurrentPos(player);
    // A play request with 1 on a paused sound resumes it. The position check below shows it did
    // not start again from 0.
    ASSERT_EQ(djPlaySound(player, 1), DJ_OK);
    EXPECT_EQ(djGetStatus(player), 1);
    EXPECT_GE(djGetCurrentPos(player), pausedAt) << "resumed, not restarted";
    EXPECT_EQ(eventCodes(), (std::vector<int32_t>{DJ_EVENT_LOADED, DJ_EVENT_PLAYING, DJ_EVENT_PAUSED, DJ_EVENT_PLAYING}));
}

TEST_F(PlaybackEvents, EndWithRewindOnEndFinishesOnceAndLeavesThePlayerStoppedAtTheStart) {
    const std::string path = writeSound("ramp.wav", ramp(0.4));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    // Rewind on end is left at its setting here, and the 0.4 s sound ends on its own.
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));
    // Gives the poll thread 200 ms of further rounds to repeat the finished event, which must not
    // happen.
    EXPECT_FALSE(anotherEventWithin(DJ_EVENT_SOUND_FINISHED, 1, std::chrono::milliseconds(200)));
    EXPECT_EQ(djGetStatus(player), 3);
    djSetScaleUnits(player, 0);
    EXPECT_EQ(djGetCurrentPos(player), 0);
    EXPECT_EQ(eventCodes(), (std::vector<int32_t>{DJ_EVENT_LOADED, DJ_EVENT_PLAYING, DJ_EVENT_SOUND_FINISHED}))
        << "stopped and rewound without the stopped event";
}

// With rewind off the position stays at 100 %, so every poll round sees the end. Only the first of
// those rounds raises the event.
TEST_F(PlaybackEvents, EndWithoutRewindFinishesOnceAlthoughEveryRoundSeesTheEnd) {
    const std::string path = writeSound("ramp.wav", ramp(0.4));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    djSetRewindOnEOF(player, 0);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));
    EXPECT_FALSE(anotherEventWithin(DJ_EVENT_SOUND_FINISHED, 1, std::chrono::milliseconds(200)));
    EXPECT_EQ(djGetStatus(player), 3);
    EXPECT_FLOAT_EQ(djGetCurrentPercentage(player), 100.0f);

    // Played again, it reaches its end again and says so again.
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    // Playing from the end again raises a second finished event, and only one more.
    EXPECT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED, 2));
    EXPECT_FALSE(anotherEventWithin(DJ_EVENT_SOUND_FINISHED, 2, std::chrono::milliseconds(200)));
}

// The platform reports no end for a sound placed at its end while stopped: the poll round, which
// otherwise waits for that report, stands in once it is overdue.
TEST_F(PlaybackEvents, ASoundPlacedAtItsEndWhileStoppedIsReportedFinishedOnce) {
    const std::string path = writeSound("ramp.wav", ramp(0.4));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    djSetScaleUnits(player, 0);
    // 400 ms is the end of the 0.4 s sound, and the player is stopped.
    ASSERT_EQ(djSeekSound(player, 400), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));
    EXPECT_FALSE(anotherEventWithin(DJ_EVENT_SOUND_FINISHED, 1, std::chrono::milliseconds(500)));
    EXPECT_EQ(djGetCurrentPos(player), 0) << "rewound at the end";
}

TEST_F(PlaybackEvents, SeekWhilePlayingPlaysOnFromTheNewPlaceWithoutAStop) {
    const double length = 3.0;
    const std::string path = writeSound("ramp.wav", ramp(length));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(playedTo(200));
    // Moving while playing raises a second PLAYING event, with no STOPPED event before it, and
    // status stays 1.
    ASSERT_EQ(djSeekSound(player, 2000), DJ_OK);
    EXPECT_EQ(djGetStatus(player), 1);
    EXPECT_GE(djGetCurrentPos(player), 2000);
    ASSERT_TRUE(playedTo(2200));
    ASSERT_EQ(djStopSound(player), DJ_OK);
    EXPECT_EQ(eventCodes(), (std::vector<int32_t>{DJ_EVENT_LOADED, DJ_EVENT_PLAYING, DJ_EVENT_PLAYING, DJ_EVENT_STOPPED}));

    // In the output the ramp jumps from near 0.2 s straight to 2.0 s. The platform fades the
    // old sound out and the new one in over a few milliseconds, so the level reached before the
    // jump is read as the ramp's highest point more than 10 ms ahead of it.
    const Audio out = rendered();
    const std::vector<float> left = channel(out, 0);
    // The ramp value at 1 s of 3 s is about 0.367. The output stays near 0.153 before the jump, at
    // 0.2 s, so the first sample above that value marks the jump.
    const int64_t jump = firstAbove(left, static_cast<float>(0.1 + 0.8 * 1.0 / length));
    // At 44100 Hz, rate / 100 is 441 frames, or 10 ms. The jump must leave one such window before
    // it.
    ASSERT_GE(jump, out.rate / 100);
    const int64_t window = out.rate / 100;
    // The highest sample in the 10 ms after the jump maps back to 2.0 s within 10 ms.
    EXPECT_NEAR(rampTime(*std::max_element(left.begin() + jump, left.begin() + jump + window), length), 2.0, 0.010);
    // Stopping one window short of the jump leaves the platform's fade out of the maximum.
    const float before = *std::max_element(left.begin(), left.begin() + (jump - window));
    EXPECT_NEAR(rampTime(before, length), 0.2, 0.05);
}

TEST_F(PlaybackEvents, MoveWhilePausedStaysPausedAndResumesFromTheNewPlace) {
    const std::string path = writeSound("ramp.wav", ramp(3.0));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(playedTo(100));
    ASSERT_EQ(djPauseSound(player), DJ_OK);
    // Cleared after the pause, so the checks below see only what the move and the resume raise.
    events.clear();

    djSetRwForwGranularityType(player, 0);
    djSetRwForwGranularity(player, 1);
    // With unit type 0 and granularity 1, the bound below expects the move to land at 1100 ms or
    // later from the pause near 100 ms.
    ASSERT_EQ(djForwardSound(player), DJ_OK);
    EXPECT_EQ(djGetStatus(player), 2);
    const int32_t movedTo = djGetCurrentPos(player);
    EXPECT_GE(movedTo, 1100);
    // A move while paused keeps the pause and raises no event.
    EXPECT_TRUE(eventCodes().empty());

    ASSERT_EQ(djResumeSound(player), DJ_OK);
    EXPECT_EQ(djGetStatus(player), 1);
    ASSERT_TRUE(playedTo(movedTo + 100));
    // Playback resumes from the new place: it reaches movedTo + 100 but stays short of movedTo +
    // 1000.
    EXPECT_LT(djGetCurrentPos(player), movedTo + 1000);
    EXPECT_EQ(eventCodes(), (std::vector<int32_t>{DJ_EVENT_PLAYING}));
}

TEST_F(PlaybackEvents, StopAfterAMoveWhilePausedReportsStopped) {
    const std::string path = writeSound("ramp.wav", ramp(3.0));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(playedTo(100));
    ASSERT_EQ(djPauseSound(player), DJ_OK);
    ASSERT_EQ(djSeekSound(player, 1500), DJ_OK);
    EXPECT_EQ(djGetStatus(player), 2);
    ASSERT_EQ(djStopSound(player), DJ_OK);
    EXPECT_EQ(djGetStatus(player), 3);
    // The stop still rewinds to 0 and leaves status 3, although the last move happened while
    // paused.
    EXPECT_EQ(djGetCurrentPos(player), 0);
}

TEST_F(PlaybackEvents, RewindBeforeTheStartEndsAtTheStart) {
    const std::string path = writeSound("ramp.wav", ramp(3.0));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    djSetScaleUnits(player, 0);
    ASSERT_EQ(djSeekSound(player, 500), DJ_OK);
    EXPECT_EQ(djGetCurrentPos(player), 500);
    djSetRwForwGranularityType(player, 0);
    djSetRwForwGranularity(player, 10);
    // Ten units back from 500 ms would fall before the start, so the position is held at 0 and the
    // player stays stopped.
    ASSERT_EQ(djRewindSound(player), DJ_OK);
    EXPECT_EQ(djGetCurrentPos(player), 0);
    EXPECT_EQ(djGetStatus(player), 3);
}

TEST_F(PlaybackEvents, ForwardPastTheEndRunsTheEndOfTheSound) {
    const std::string path = writeSound("ramp.wav", ramp(2.0));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    djSetScaleUnits(player, 0);
    djSetRwForwGranularityType(player, 1);
    // 1950 + 100 = 2050 ms is past the 2000 ms end.
    djSetRwForwGranularity(player, 5);  // 5 % of 2 s = 100 ms
    ASSERT_EQ(djSeekSound(player, 1950), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    // A move past the end runs the end handling within the call itself. The finished event is
    // counted right after it, with no wait, and the rewind leaves position 0 and status 3.
    ASSERT_EQ(djForwardSound(player), DJ_OK);
    EXPECT_EQ(events.count(DJ_EVENT_SOUND_FINISHED), 1);
    EXPECT_EQ(djGetStatus(player), 3);
    EXPECT_EQ(djGetCurrentPos(player), 0) << "rewound at the end";
}

TEST_F(PlaybackEvents, StopWithoutRewindPlaysOnFromWhereItStopped) {
    const std::string path = writeSound("ramp.wav", ramp(3.0));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    // With rewind on stop off, the stop keeps the position, and the next play starts from there
    // rather than from 0.
    djSetRewindOnStop(player, 0);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(playedTo(300));
    ASSERT_EQ(djStopSound(player), DJ_OK);
    const int32_t stoppedAt = djGetCurrentPos(player);
    EXPECT_GE(stoppedAt, 300);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    EXPECT_GE(djGetCurrentPos(player), stoppedAt);
    // Less than 100 ms past the stop point shows that playing again continued from there rather
    // than from anywhere later.
    EXPECT_LT(djGetCurrentPos(player), stoppedAt + 100);
}

}  // namespace
}  // namespace velmor::test

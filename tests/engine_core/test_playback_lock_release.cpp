// The player's lock is not held while a stop waits out its fade, nor while the play-list
// runner raises its events: other calls, also from an events callback, go on meanwhile. An end
// or a loop's pass heard is reported so that a callback may wait for a call that frees the
// player's channel.
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

class LockRelease : public PlaybackTest {};

// Status, position and volume asked while djStopSound waits out a 2 s fade on another thread
// answer before that stop returns. A round in which the stop had already returned before a
// question was asked proves nothing, so it is run again (a busy machine can delay the asker).
TEST_F(LockRelease, CallsDuringAStopFadeAnswerWithoutWaitingForIt) {
    const std::string path = writeSound("tone.wav", sine(1000.0, 30.0));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    djSetScaleUnits(player, DJ_UNIT_MILLISECONDS);
    djSetSmoothingTimeLength(player, 2000);

    bool answeredDuringFade = false;
    for (int round = 0; round < 3 && !answeredDuringFade; ++round) {
        ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
        ASSERT_TRUE(waitUntil([&] { return djGetCurrentPos(player) >= 200; }));
        const float fullVolume = djGetPlayerVolume(player, 0);

        std::atomic<bool> stopReturned{false};
        std::thread stopper([&] {
            EXPECT_EQ(djStopSound(player), DJ_OK);
            stopReturned = true;
        });
        // The fade has begun once the channel's volume falls.
        const bool fading = waitUntil([&] { return stopReturned || djGetPlayerVolume(player, 0) < fullVolume; });

        const bool askedDuringFade = fading && !stopReturned;
        const int32_t status = djGetStatus(player);
        const int32_t position = djGetCurrentPos(player);
        const float volume = djGetPlayerVolume(player, 0);
        const bool answeredBeforeStop = !stopReturned;
        stopper.join();

        if (!askedDuringFade) continue;
        EXPECT_TRUE(answeredBeforeStop) << "a call waited for the stop fade";
        EXPECT_EQ(status, DJ_STATUS_PLAYING) << "the sound plays out during its fade";
        EXPECT_GE(position, 200);
        EXPECT_LT(volume, fullVolume);
        answeredDuringFade = true;
    }
    EXPECT_TRUE(answeredDuringFade) << "no round asked while the fade ran";
    EXPECT_EQ(djGetStatus(player), DJ_STATUS_STOPPED);
}

// Runs `call` on another thread and waits for it, as a window thread's blocking call would: true
// when it returned within 30 s (it is left running otherwise).
bool answeredFromAnotherThread(std::function<void()> call) {
    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> done = answered->get_future();
    std::thread([answered, call = std::move(call)] {
        call();
        answered->set_value();
    }).detach();
    return done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

// What the events callback of the play-list test does at the end of the list: it asks another
// thread to restart the list and waits for that call, as a window thread's blocking call would.
struct ListEndReentry {
    int16_t player = -1;
    std::atomic<int> listEnds{0};
    std::atomic<bool> restartAnswered{false};
    std::atomic<bool> restartTimedOut{false};
};

ListEndReentry *reentry = nullptr;

void callBackOnListEnd(int16_t number, int32_t event, int32_t) {
    if (event != DJ_EVENT_LIST_END || !reentry || number != reentry->player) return;
    if (reentry->listEnds++ > 0) return;  // once is enough
    const int16_t player = reentry->player;
    const bool answered = answeredFromAnotherThread([player] {
        djPlayListGetCount(player);
        djGetStatus(player);
        djPlayListExecute(player, 1);
    });
    (answered ? reentry->restartAnswered : reentry->restartTimedOut) = true;
}

TEST_F(LockRelease, AListEndCallbackThatCallsBackIntoTheEngineGoesOn) {
    const std::string path = writeSound("short.wav", sine(440.0, 0.3));
    ASSERT_EQ(djPlayListAddItem(player, path.c_str(), 0), 0);

    ListEndReentry state;
    state.player = player;
    reentry = &state;
    djSetEventsCallback(&callBackOnListEnd);
    ASSERT_EQ(djPlayListExecute(player, 1), 0);

    EXPECT_TRUE(waitUntil([&] { return state.restartAnswered || state.restartTimedOut; }, std::chrono::seconds(60)));
    EXPECT_TRUE(state.restartAnswered) << "the restart from the list-end callback never returned";
    EXPECT_FALSE(state.restartTimedOut);
    // The restarted list plays its item again.
    EXPECT_TRUE(waitUntil([&] { return state.listEnds >= 2; }, std::chrono::seconds(20)));
    djSetEventsCallback(nullptr);
    reentry = nullptr;
}

// What the events callback of the end tests does at the first event 0: it asks another thread
// to load a sound into the player, which frees the channel that ended, and waits for that call.
struct EndReentry {
    int16_t player = -1;
    std::string path;
    std::atomic<bool> fired{false};
    std::atomic<bool> loadAnswered{false};
    std::atomic<bool> loadTimedOut{false};
};

EndReentry *endReentry = nullptr;

void callBackOnEnd(int16_t number, int32_t event, int32_t) {
    if (event != DJ_EVENT_SOUND_FINISHED || !endReentry || number != endReentry->player) return;
    if (endReentry->fired.exchange(true)) return;
    const int16_t player = endReentry->player;
    const std::string path = endReentry->path;
    const bool answered = answeredFromAnotherThread([player, path] { djLoadSound(player, path.c_str()); });
    (answered ? endReentry->loadAnswered : endReentry->loadTimedOut) = true;
}

// Freeing a channel waits for the platform's notification thread: an end or pass reported from
// that thread would hang here (and, on its way, a notification waiting for the player's lock
// that the load holds).
TEST_F(LockRelease, AnEndCallbackThatWaitsForALoadGoesOn) {
    const std::string path = writeSound("tone.wav", sine(440.0, 1.0));
    djSetScaleUnits(player, DJ_UNIT_MILLISECONDS);
    struct Case {
        const char *what;
        int32_t (*play)(int16_t player);
    };
    const Case cases[] = {
        {"a pass of a looped range",
         [](int16_t p) { return djPlaySoundFromToLooped(p, 100, 300, DJ_UNIT_MILLISECONDS); }},
        {"the end of a range", [](int16_t p) { return djPlaySoundFromTo(p, 600, 800); }},
        {"the end of the sound",
         [](int16_t p) {
             djSeekSound(p, 700);
             return djPlaySound(p, 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
        EndReentry state;
        state.player = player;
        state.path = path;
        endReentry = &state;
        djSetEventsCallback(&callBackOnEnd);
        ASSERT_EQ(c.play(player), DJ_OK);
        EXPECT_TRUE(waitUntil([&] { return state.loadAnswered || state.loadTimedOut; }, std::chrono::seconds(60)));
        djSetEventsCallback(nullptr);
        endReentry = nullptr;
        EXPECT_TRUE(state.loadAnswered) << "the load from the end callback never returned";
        if (state.loadTimedOut) return;  // the engine is stuck: nothing more can be asked of it
    }
}

}  // namespace
}  // namespace velmor::test

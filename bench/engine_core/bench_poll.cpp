// Poll thread figures:
//   - the cost of one poll round with 16 players playing mixing sounds (target: under 100 us);
//   - the time from the output reaching the end of a play range to the "finished" event
//     (target: under 30 ms on average).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dj_api.h"
#include "fixtures.h"
#include "null_output_engine.h"
#include "platform_api.h"
#include "player.h"
#include "poll_round.h"
#include "poll_thread.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPlayers = 16;

velmor::bench::NullOutputEngine &engine() {
    static velmor::bench::NullOutputEngine instance(220.0, 22050, 0.2);
    return instance;
}

void BM_PollRoundSixteenPlayingPlayers(benchmark::State &state) {
    auto &e = engine();
    int16_t players[kPlayers];
    for (int16_t &player : players) {
        player = djAddPlayer(0);
        djSetScaleUnits(player, 1);
        if (player < 0 || djLoadSoundForMixing(player, e.sound().c_str()) != 0 || djSetTempoPerc(player, -10.0f) != 0 ||
            djPlaySoundFromTo(player, 0, 100) != 0) {
            state.SkipWithError("cannot start the players");
            return;
        }
    }
    // The rounds are run here, not by the poll thread.
    velmor::engine::stopPollThread();
    for (auto _ : state) velmor::engine::runPollRound();
    velmor::engine::ensurePollThreadRunning();
    for (int16_t player : players) djCloseSound(player);
    state.SetLabel("target: under 100 us");
}
BENCHMARK(BM_PollRoundSixteenPlayingPlayers)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The moment the event arrives, from the poll thread.
std::atomic<int64_t> finishedAt{0};
void onEvent(int16_t, int32_t event, int32_t) {
    if (event == DJ_EVENT_SOUND_FINISHED) finishedAt = Clock::now().time_since_epoch().count();
}

// Plays a 300 ms range; a watcher samples the platform position every 100 us and keeps the
// time it last moved: that is when the range's last block went to the output.
void BM_RangeEndToFinishedEvent(benchmark::State &state) {
    auto &e = engine();
    const int16_t player = djAddPlayer(0);
    djSetScaleUnits(player, 0);
    if (djLoadSoundForMixing(player, e.sound().c_str()) != 0) {
        state.SkipWithError("cannot load");
        return;
    }
    uint32_t channel = 0;
    {
        velmor::engine::CPlayer *p = velmor::engine::findPlayer(player);
        std::lock_guard lock(p->mutex);
        channel = p->channel;
    }
    const auto position = velmor::engine::platform().core.BASS_ChannelGetPosition;
    djSetEventsCallback(&onEvent);
    uint32_t from = 1000;
    for (auto _ : state) {
        finishedAt = 0;
        djPlaySoundFromTo(player, from, from + 300);
        from += 500;
        uint64_t last = position(channel);
        int64_t lastMoved = Clock::now().time_since_epoch().count();
        while (finishedAt == 0) {
            const uint64_t now = position(channel);
            if (now != last) {
                last = now;
                lastMoved = Clock::now().time_since_epoch().count();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::duration(finishedAt - lastMoved)).count());
    }
    djSetEventsCallback(nullptr);
    state.SetLabel("target: under 30 ms on average");
}
BENCHMARK(BM_RangeEndToFinishedEvent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();

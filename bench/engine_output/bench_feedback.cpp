// Refresh pass figure: one pass over 16 playing players, each with a VU meter, a spectrum and an
// oscilloscope shown on 300 x 100 memory windows (target: under 2 ms; the pass runs every 50 ms).
#include <benchmark/benchmark.h>

#include "dj_api.h"
#include "feedback_refresh.h"
#include "null_output_engine.h"
#include "platform_api.h"
#include "player.h"

namespace {

constexpr int kPlayers = 16;

velmor::bench::NullOutputEngine &engine() {
    static velmor::bench::NullOutputEngine instance(440.0, 44100, 0.3);
    return instance;
}

bool startPlayerWithDisplays(const velmor::bench::NullOutputEngine &e) {
    const int16_t player = djAddPlayer(0);
    if (player < 0 || djLoadSound(player, e.sound().c_str()) != 0) return false;
    for (int16_t kind : {DJ_FEEDBACK_VU_METER, DJ_FEEDBACK_SPECTRUM, DJ_FEEDBACK_OSCILLOSCOPE}) {
        const uint32_t window = djCreateMemoryWindow(300, 100);
        if (djCreateFeedback(player, kind, window) != 0 || djShowFeedback(player, kind, 1) != 0) return false;
    }
    return djPlaySound(player, 0) == 0;
}

// The 16 players, started once for every benchmark; the passes are run here, not by the timer.
bool playersReady() {
    static const bool ready = [] {
        auto &e = engine();
        for (int i = 0; i < kPlayers; ++i) {
            if (!startPlayerWithDisplays(e)) return false;
        }
        velmor::engine::stopFeedbackRefreshTimer();
        return true;
    }();
    return ready;
}

void BM_RefreshPassSixteenPlayersThreeDisplays(benchmark::State &state) {
    if (!playersReady()) {
        state.SkipWithError("cannot start the players");
        return;
    }
    for (auto _ : state) velmor::engine::runFeedbackRefreshPass();
    state.counters["target_ms"] = 2.0;
}

// The platform's part of a pass: the level, sample and FFT reads alone.
void BM_PlatformReadsOfOnePass(benchmark::State &state) {
    const auto &core = velmor::engine::platform().core;
    static float fft[1024];
    static int16_t samples[600];
    if (!playersReady()) {
        state.SkipWithError("cannot start the players");
        return;
    }
    for (auto _ : state) {
        for (int16_t player = 0; player < kPlayers; ++player) {
            const uint32_t channel = velmor::engine::findPlayer(player)->channel;
            benchmark::DoNotOptimize(core.BASS_ChannelGetLevel(channel));
            if (state.range(0) & 1) core.BASS_ChannelGetData(channel, fft, VP_DATA_FFT2048);
            if (state.range(0) & 2) core.BASS_ChannelGetData(channel, samples, 300 * 4);
        }
    }
}
BENCHMARK(BM_PlatformReadsOfOnePass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RefreshPassSixteenPlayersThreeDisplays)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

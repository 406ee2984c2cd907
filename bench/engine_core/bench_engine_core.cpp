// Engine core figures:
//   - djInit + djInitOutputs + djExit round trip (unpacking and binding the platform, scanning
//     the devices, opening the outputs, and taking it all down again);
//   - djLoadSoundForMixing of a 5-minute MP3 (target: under 50 ms, no analysis).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "dj_api.h"
#include "fixtures.h"

namespace {

using velmor::test::FileFormat;

void setUpOutputs() { setenv("VELMOR_VIRTUAL_OUTPUTS", "null;null", 1); }

void BM_InitOutputsExitRoundTrip(benchmark::State &state) {
    setUpOutputs();
    for (auto _ : state) {
        if (djInit(1) != 1) {
            state.SkipWithError("djInit failed");
            break;
        }
        djInitOutputs(0, 500);
        djExit();
    }
}
BENCHMARK(BM_InitOutputsExitRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoadFiveMinuteMp3ForMixing(benchmark::State &state) {
    static velmor::test::TempDir folder;
    const std::filesystem::path mp3 = folder / "five-minutes.mp3";
    if (!std::filesystem::exists(mp3) &&
        !velmor::test::writeAudio(mp3, velmor::test::sine(440.0, 300.0), FileFormat::Mp3)) {
        state.SkipWithError("cannot write the MP3 fixture");
        return;
    }
    setUpOutputs();
    djInit(1);
    djInitOutputs(0, 500);
    const int16_t player = djAddPlayer(0);
    for (auto _ : state) {
        if (const int32_t result = djLoadSoundForMixing(player, mp3.c_str()); result != 0) {
            state.SkipWithError(("load failed: " + std::to_string(result)).c_str());
            break;
        }
    }
    state.SetLabel("target: under 50 ms");
    djExit();
}
BENCHMARK(BM_LoadFiveMinuteMp3ForMixing)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();

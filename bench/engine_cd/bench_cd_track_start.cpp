// Time from djLoadTrackFromCd to the first audible frame (the player's position moving on a
// virtual output), on an image drive read as fast as the file allows (target: under 100 ms) and
// on one paced like an 8x drive (bound by the audio the loader waits for).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "cd_image.h"
#include "dj_api.h"
#include "fixtures.h"

namespace {

void BM_LoadTrackToFirstFrame(benchmark::State &state) {
    static velmor::test::TempDir folder;
    velmor::test::ImageDisc disc;
    disc.tracks = {velmor::test::tone(440, 60 * 75)};
    const std::string image = velmor::test::writeCueImage(folder.path(), "bench", disc).string();
    setenv("VELMOR_CD_IMAGES", image.c_str(), 1);
    const double speed = static_cast<double>(state.range(0));
    if (speed > 0) setenv("VELMOR_CD_IMAGE_SPEED", std::to_string(speed).c_str(), 1);
    else unsetenv("VELMOR_CD_IMAGE_SPEED");
    setenv("VELMOR_VIRTUAL_OUTPUTS", "null", 1);
    djInit(1);
    djInitOutputs(0, 500);
    const int16_t player = djAddPlayer(0);
    const auto drive = static_cast<int16_t>(djGetCdDrivesCount() - 1);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (const int16_t result = djLoadTrackFromCd(player, drive, 1); result != 0) {
            state.SkipWithError(("load failed: " + std::to_string(result)).c_str());
            break;
        }
        djPlaySound(player, 0);
        while (djGetCurrentPos(player) <= 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        djCloseSound(player);
    }
    state.SetLabel(speed > 0 ? "drive at " + std::to_string(state.range(0)) + "x" : "target: under 100 ms");
    djExit();
}
BENCHMARK(BM_LoadTrackToFirstFrame)->Arg(0)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

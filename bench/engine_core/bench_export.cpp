// Export speed: a 3-minute MP3 section written at -20 % tempo in standard stretch quality, from
// djExportSound to its end event, as seconds of exported sound per second of wall time
// (target: at least 30 times real time), into WAV and into FLAC.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "dj_api.h"
#include "fixtures.h"

namespace {

using velmor::test::FileFormat;

// Length of the generated tone, which is also the length of the section that is exported.
constexpr double kSongSeconds = 180.0;
// At -20 % tempo each second of source becomes 1.25 s of output.
constexpr double kTempoPercent = -20.0;

// The end event of the running export.
struct ExportEnd {
    std::mutex mutex;
    std::condition_variable arrived;
    // Empty until the end event arrives; awaitEnd empties it again, so a later iteration cannot
    // pick up an earlier result.
    std::optional<int32_t> result;
};
ExportEnd exportEnd;

// Ignores the player number and every other event, and stores the event's data as the export's
// result under the mutex before waking the waiter.
void onEvent(int16_t, int32_t event, int32_t data) {
    if (event != DJ_EVENT_EXPORT_FINISHED) return;
    std::lock_guard lock(exportEnd.mutex);
    exportEnd.result = data;
    exportEnd.arrived.notify_all();
}

int32_t awaitEnd() {
    std::unique_lock lock(exportEnd.mutex);
    // The predicate also covers an event that arrived before the wait began. If nothing arrives
    // within 5 minutes, the result is DJ_ERR_OTHER.
    if (!exportEnd.arrived.wait_for(lock, std::chrono::minutes(5), [] { return exportEnd.result.has_value(); }))
        return DJ_ERR_OTHER;
    const int32_t result = *exportEnd.result;
    exportEnd.result.reset();
    return result;
}

void BM_ExportAtReducedTempo(benchmark::State &state) {
    // Static, so the folder lasts across the WAV and FLAC runs and the MP3 is written only once.
    static velmor::test::TempDir folder;
    const std::filesystem::path mp3 = folder / "song.mp3";
    if (!std::filesystem::exists(mp3) &&
        !velmor::test::writeAudio(mp3, velmor::test::sine(440.0, kSongSeconds), FileFormat::Mp3)) {
        state.SkipWithError("cannot write the MP3 fixture");
        return;
    }
    setenv("VELMOR_VIRTUAL_OUTPUTS", "null", 1);
    djSetEventsCallback(&onEvent);
    djInit(1);
    djInitOutputs(0, 500);
    const int16_t player = djAddPlayer(0);
    djSetAutomaticBPM(0);
    const auto format = static_cast<int32_t>(state.range(0));
    const std::filesystem::path target = folder / (format == DJ_EXPORT_WAV ? "out.wav" : "out.flac");
    if (djLoadSoundForMixing(player, mp3.c_str()) != DJ_OK || djSetTempoPerc(player, kTempoPercent) != DJ_OK ||
        djSetStretchQuality(player, DJ_STRETCH_STANDARD) != DJ_OK) {
        state.SkipWithError("cannot load the fixture");
        djExit();
        return;
    }
    for (auto _ : state) {
        int32_t result = djExportSound(player, target.c_str(), 0, 0, format);
        // A DJ_OK from djExportSound means only that the export started; the real outcome comes
        // with the end event.
        if (result == DJ_OK) result = awaitEnd();
        if (result != DJ_OK) {
            state.SkipWithError(("export failed: " + std::string(djGetErrorText(result))).c_str());
            break;
        }
    }
    djExit();
    djSetEventsCallback(nullptr);
    // 180 / (1 - 0.2) = 225 s of exported sound. kIsRate divides by elapsed time, so 3 iterations
    // of 225 s done in 15 s report 45.
    const double exportedSeconds = kSongSeconds / (1.0 + kTempoPercent / 100.0);
    state.counters["times_real_time"] = benchmark::Counter(exportedSeconds * static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate);
    state.SetLabel("target: at least 30 times real time");
}
BENCHMARK(BM_ExportAtReducedTempo)
    ->Arg(DJ_EXPORT_WAV)
    ->Arg(DJ_EXPORT_FLAC)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

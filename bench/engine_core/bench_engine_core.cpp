// Engine core figures:
//   - djInit + djInitOutputs + djExit round trip (unpacking and binding the platform, scanning
//     the devices, opening the outputs, and taking it all down again);
//   - djLoadSoundForMixing of a 5-minute MP3 (target: under 50 ms, no analysis);
//   - 1000 start-up and shutdown cycles: threads, open files, thread-local keys and resident
//     memory must end where they began (the growth counters stay 0, or near it for memory);
//   - the overview of a 10-minute MP3, from the first djGetSoundOverview to the envelope read
//     (target: under 1 s).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

// The process's resources that a start-up could leave behind.
struct Resources {
    double threads = 0, files = 0, keys = 0, residentKb = 0;
};

double statusValue(const std::string &key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size()));
    return 0;
}

Resources resources() {
    Resources now;
    now.threads = statusValue("Threads:");
    now.residentKb = statusValue("VmRSS:");
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) ++now.files;
    pthread_key_t key;  // keys are handed out lowest first: a new one's number counts those in use
    if (pthread_key_create(&key, nullptr) == 0) {
        now.keys = static_cast<double>(key);
        pthread_key_delete(key);
    }
    return now;
}

void BM_ThousandStartUpCycles(benchmark::State &state) {
    setUpOutputs();
    const auto cycle = [] {
        if (djInit(1) != 1) return false;
        djInitOutputs(0, 500);
        djAddPlayer(0);
        djExit();
        return true;
    };
    for (int warmUp = 0; warmUp < 3; ++warmUp) cycle();  // the system libraries load once
    const Resources before = resources();
    int64_t cycles = 0;
    for (auto _ : state) {
        if (!cycle()) {
            state.SkipWithError(("djInit failed at cycle " + std::to_string(cycles)).c_str());
            break;
        }
        ++cycles;
    }
    const Resources after = resources();
    state.counters["thread_growth"] = after.threads - before.threads;
    state.counters["file_growth"] = after.files - before.files;
    state.counters["key_growth"] = after.keys - before.keys;
    state.counters["resident_growth_kb"] = after.residentKb - before.residentKb;
}
BENCHMARK(BM_ThousandStartUpCycles)->Unit(benchmark::kMillisecond)->Iterations(1000);

// A tone of `seconds` as an MP3 in the benchmark's folder, written once; empty when it cannot be.
std::filesystem::path mp3Fixture(const char *name, double seconds) {
    static velmor::test::TempDir folder;
    const std::filesystem::path mp3 = folder / name;
    if (std::filesystem::exists(mp3) || velmor::test::writeAudio(mp3, velmor::test::sine(440.0, seconds), FileFormat::Mp3))
        return mp3;
    return {};
}

// Starts the engine on the virtual outputs with player 0 on the first one.
int16_t startWithPlayer() {
    setUpOutputs();
    djInit(1);
    djInitOutputs(0, 500);
    return djAddPlayer(0);
}

void BM_LoadFiveMinuteMp3ForMixing(benchmark::State &state) {
    const std::filesystem::path mp3 = mp3Fixture("five-minutes.mp3", 300.0);
    if (mp3.empty()) {
        state.SkipWithError("cannot write the MP3 fixture");
        return;
    }
    const int16_t player = startWithPlayer();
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

void BM_OverviewOfTenMinuteMp3(benchmark::State &state) {
    const std::filesystem::path mp3 = mp3Fixture("ten-minutes.mp3", 600.0);
    if (mp3.empty()) {
        state.SkipWithError("cannot write the MP3 fixture");
        return;
    }
    const int16_t player = startWithPlayer();
    std::vector<float> minMax(2 * 2048);
    for (auto _ : state) {
        state.PauseTiming();
        djCloseSound(player);  // the overview goes with the sound: the next one is made anew
        const int32_t loaded = djLoadSoundForMixing(player, mp3.c_str());
        state.ResumeTiming();
        if (loaded != 0) {
            state.SkipWithError(("load failed: " + std::to_string(loaded)).c_str());
            break;
        }
        int32_t result = djGetSoundOverview(player, 2048, minMax.data());
        while (result == DJ_ERR_NOT_AVAILABLE) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            result = djGetSoundOverview(player, 2048, minMax.data());
        }
        if (result != 0) {
            state.SkipWithError(("overview failed: " + std::to_string(result)).c_str());
            break;
        }
    }
    state.SetLabel("target: under 1 s");
    djExit();
}
BENCHMARK(BM_OverviewOfTenMinuteMp3)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

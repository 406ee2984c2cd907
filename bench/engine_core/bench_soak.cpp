// The long soak: 10 minutes (VELMOR_SOAK_SECONDS to change it) of a tempo stream at -20 % whose
// speed changes every 5 s, played on a private sound server while every core is busy, as in the
// soak test. Reports every hole longer than 5 ms and every step larger than the tone allows in
// what the server's sink received, with their times in the recording, and the machine's load.
// Needs PulseAudio and parec; skips without them.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "server.h"
#include "signal.h"
#include "soak.h"

namespace {

using namespace velmor::test;

int soakSeconds() {
    const char *text = std::getenv("VELMOR_SOAK_SECONDS");
    return text && std::atoi(text) >= 10 ? std::atoi(text) : 600;
}

// The sound server of the benchmark: started for the run and stopped after it.
struct PrivateServer {
    PrivateServer() { std::system(("'" SOUND_SERVER_SCRIPT "' start '" + std::string(SOUND_SERVER_DIR) + "'").c_str()); }
    ~PrivateServer() { std::system(("'" SOUND_SERVER_SCRIPT "' stop '" + std::string(SOUND_SERVER_DIR) + "'").c_str()); }
};

double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

void report(const SoakRun &run, benchmark::State &state) {
    const std::vector<float> left = channel(run.heard, 0);
    const double rate = run.heard.rate;
    const auto holes = holesIn(left, run.heard.rate * 5 / 1000);
    double longest = 0;
    for (const Hole &hole : holes) {
        std::printf("hole of %.1f ms ending at %.3f s\n", hole.frames * 1000.0 / rate, hole.end / rate);
        longest = std::max(longest, hole.frames * 1000.0 / rate);
    }
    const auto steps = stepsIn(left, allowedStep(run.heard.rate));
    for (const Step &step : steps) std::printf("step of %.3f at %.3f s\n", step.size, step.at / rate);
    state.counters["holes_over_5ms"] = static_cast<double>(holes.size());
    state.counters["longest_hole_ms"] = longest;
    state.counters["steps_over_allowed"] = static_cast<double>(steps.size());
    state.counters["sounding_s"] = analyseTone(run.heard).soundingSeconds;
    state.counters["changes_not_playing"] = run.notPlaying;
}

void BM_SoakUnderLoad(benchmark::State &state) {
    PrivateServer server;
    const std::string why = connectToTestServer();
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    TempDir dir;
    state.counters["load_before"] = loadAverage();
    for (auto _ : state) {
        const SoakRun run = runSoak(dir.path(), soakSeconds());
        if (!run.failure.empty()) {
            state.SkipWithError(run.failure.c_str());
            return;
        }
        state.counters["load_after"] = loadAverage();
        report(run, state);
    }
}
BENCHMARK(BM_SoakUnderLoad)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

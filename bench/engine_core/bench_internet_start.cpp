// Internet streams: the time from djLoadInternetStream to the first frame the output has played,
// for an MP3 file served by a loopback server on 127.0.0.1: connecting, the platform's
// pre-buffering, the decoder's start, djPlaySound and the output's first block. The position is
// read every millisecond, so the figure is good to about a millisecond plus the poll round.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "dj_api.h"
#include "fixtures.h"
#include "loopback_handlers.h"

namespace {

using Clock = std::chrono::steady_clock;

// The loader's end (event 13) and its result, from the engine's threads.
struct LoaderDone {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    int32_t result = 0;
};
LoaderDone loaderDone;

void onEvent(int16_t, int32_t event, int32_t data) {
    if (event != DJ_EVENT_LOADER_DONE) return;
    {
        std::lock_guard lock(loaderDone.mutex);
        loaderDone.done = true;
        loaderDone.result = data;
    }
    loaderDone.changed.notify_all();
}

// Loads `url`, plays it and waits until the output has played some of it; false on a failure.
bool loadAndHear(int16_t player, const std::string &url) {
    {
        std::lock_guard lock(loaderDone.mutex);
        loaderDone.done = false;
    }
    if (djLoadInternetStream(player, url.c_str()) != DJ_OK) return false;
    {
        std::unique_lock lock(loaderDone.mutex);
        if (!loaderDone.changed.wait_for(lock, std::chrono::seconds(30), [] { return loaderDone.done; }) ||
            loaderDone.result != DJ_OK)
            return false;
    }
    if (djPlaySound(player, 0) != DJ_OK) return false;
    const auto limit = Clock::now() + std::chrono::seconds(30);
    while (djGetCurrentPos(player) <= 0) {
        if (Clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void BM_LoadInternetStreamToFirstFrame(benchmark::State &state) {
    const std::vector<uint8_t> mp3 = velmor::test::encodedSine(velmor::test::FileFormat::Mp3, 20.0);
    if (mp3.empty()) {
        state.SkipWithError("cannot write the MP3 fixture");
        return;
    }
    velmor::test::LoopbackServer server(velmor::test::fileServer(mp3));
    unsetenv("http_proxy");
    setenv("VELMOR_VIRTUAL_OUTPUTS", "null", 1);
    djSetEventsCallback(&onEvent);
    djInit(1);
    djInitOutputs(0, 500);
    const int16_t player = djAddPlayer(0);
    djSetScaleUnits(player, DJ_UNIT_MILLISECONDS);
    for (auto _ : state) {
        const auto started = Clock::now();
        if (!loadAndHear(player, server.url("/tone.mp3"))) {
            state.SkipWithError("the stream did not connect or play");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        djCloseSound(player);
    }
    djExit();
    djSetEventsCallback(nullptr);
}
BENCHMARK(BM_LoadInternetStreamToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

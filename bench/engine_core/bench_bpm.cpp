// BPM detection through the engine: the time from djAnalyseSoundBPM to the BPM event for a 30 s
// stretch of an MP3 (a drum pattern at 123 BPM), with the tempo found next to what `aubio tempo`
// finds in the same file when that tool is installed.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "dj_api.h"
#include "fixtures.h"

namespace {

constexpr double kTempo = 123.0;

std::mutex eventMutex;
std::condition_variable eventArrived;
std::optional<int32_t> bpmData;

void onEvent(int16_t, int32_t event, int32_t data) {
    if (event != DJ_EVENT_BPM) return;
    std::lock_guard lock(eventMutex);
    bpmData = data;
    eventArrived.notify_all();
}

// Kick on the beats, hi-hat on the eighths, snare on 2 and 4.
velmor::test::Audio drums(double seconds, int rate = 44100) {
    velmor::test::Audio audio = velmor::test::silence(seconds, rate, 2);
    std::mt19937 noise(5);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    const double eighth = 30.0 / kTempo * rate;
    for (int64_t step = 0; step * eighth < static_cast<double>(audio.frames()); ++step) {
        const auto at = static_cast<int64_t>(std::llround(step * eighth));
        for (int64_t i = 0; i < rate / 8 && at + i < audio.frames(); ++i) {
            const double t = static_cast<double>(i) / rate;
            float v = 0.1f * dist(noise) * static_cast<float>(std::exp(-60.0 * t));
            if (step % 2 == 0) v += static_cast<float>(0.6 * std::sin(2.0 * M_PI * 55.0 * t) * std::exp(-20.0 * t));
            if (step % 4 == 2) v += 0.3f * dist(noise) * static_cast<float>(std::exp(-25.0 * t));
            for (int c = 0; c < 2; ++c) audio.samples[static_cast<size_t>((at + i) * 2 + c)] += v;
        }
    }
    return audio;
}

// The median of the tempos `aubio tempo` prints, one per beat; 0 without the tool.
double aubioTempo(const std::string &path) {
    const std::string command = "aubio tempo -i '" + path + "' 2>/dev/null | tail -n 1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return 0.0;
    double bpm = 0.0;
    if (fscanf(pipe, "%lf", &bpm) != 1) bpm = 0.0;
    pclose(pipe);
    return bpm;
}

void BM_AnalyseSoundBpmOfAnMp3(benchmark::State &state) {
    velmor::test::TempDir folder;
    const std::string path = (folder / "drums.mp3").string();
    setenv("VELMOR_VIRTUAL_OUTPUTS", "null", 1);
    if (!velmor::test::writeAudio(path, drums(60.0), velmor::test::FileFormat::Mp3)) {
        state.SkipWithError("no MP3 encoder");
        return;
    }
    djInit(1);
    djSetEventsCallback(&onEvent);
    djSetAutomaticBPM(0);
    djInitOutputs(0, 500);
    const int16_t player = djAddPlayer(0);
    djLoadSoundForMixing(player, path.c_str());
    double found = 0.0;
    for (auto _ : state) {
        std::unique_lock lock(eventMutex);
        bpmData.reset();
        lock.unlock();
        djAnalyseSoundBPM(player);
        lock.lock();
        eventArrived.wait_for(lock, std::chrono::seconds(60), [] { return bpmData.has_value(); });
        const auto data = static_cast<uint32_t>(bpmData.value_or(0));
        found = (data & 0xFFFFu) + (data >> 16) / 100.0;
    }
    djExit();
    state.counters["bpm"] = found;
    state.counters["aubio_bpm"] = aubioTempo(path);
    state.counters["true_bpm"] = kTempo;
}
BENCHMARK(BM_AnalyseSoundBpmOfAnMp3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

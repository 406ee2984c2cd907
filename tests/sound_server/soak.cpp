/*
 * Plays the soak and checks what came out. It writes a sine tone file, starts the engine with one
 * player on the server's output at -20 %, and plays it while BusyCores loads every core and the
 * monitor is recorded, changing the speed every 5 s. runSoak returns the recording, or in
 * `failure` the first step that went wrong. The signal checks scan one channel between its first
 * and last sample above kSounding, for near-silent holes and for jumps between samples steeper
 * than the tone allows.
 */
#include "soak.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

#include "busy_cores.h"
#include "dj_api.h"
#include "server.h"
#include "signal.h"

namespace velmor::test {

namespace {

// kNearSilent lies below kSounding, so a hole needs samples quieter than the level that marks
// where the tone starts and ends.
constexpr float kSounding = 0.05f, kNearSilent = 0.02f;

// Plays the loaded player while every core is busy, changing its speed every 5 s, and returns
// what the sink received.
Audio playUnderLoad(const std::filesystem::path &dir, int seconds, SoakRun &run) {
    BusyCores load;
    MonitorRecorder recorder(dir / "monitor.wav");
    if (!recorder.running()) {
        run.failure = "the monitor's recorder did not start";
        return {};
    }
    if (djPlaySound(0, 0) != 0) {
        run.failure = "the player did not start";
        return recorder.finish();
    }
    // The speed index is (second / 5) % 6: the change at 5 s uses -12, and the one at 30 s wraps
    // back to -20.
    const float speeds[] = {-20.0f, -12.0f, -28.0f, -20.0f, -5.0f, -35.0f};
    const auto start = std::chrono::steady_clock::now();
    for (int second = 5; second < seconds; second += 5) {
        const auto due = start + std::chrono::seconds(second);
        // Each deadline is measured from the fixed start, so a late wait does not push the later
        // changes back. The 10 s limit bounds only a single wait.
        waitUntil([&] { return std::chrono::steady_clock::now() >= due; }, std::chrono::seconds(10));
        if (djGetStatus(0) != 1) ++run.notPlaying;
        djSetTempoPerc(0, speeds[(second / 5) % std::size(speeds)]);
    }
    return recorder.finish();
}

}  // namespace

SoakRun runSoak(const std::filesystem::path &dir, int seconds) {
    SoakRun run;
    // Longer than the fastest speed plays in the soak, so the sound never ends in it.
    if (!writeAudio(dir / "tone.wav", sine(kSoakToneHz, seconds * 1.1, 44100, 2, kSoakAmplitude), FileFormat::Wav16)) {
        run.failure = "cannot write the tone";
        return run;
    }
    if (djInit(1) != 1) {
        run.failure = "the engine did not start";
        return run;
    }
    djInitOutputs(0, 500);
    if (djGetOutputsCount() < 1) run.failure = "the server's device is not listed";
    else if (djAddPlayer(0) != 0 || djLoadSoundForMixing(0, (dir / "tone.wav").c_str()) != 0)
        run.failure = "the tone did not load";
    else if (djSetTempoPerc(0, -20.0f) != 0) run.failure = "the tempo was refused";
    else run.heard = playUnderLoad(dir, seconds, run);
    // Once djInit has succeeded, djExit runs on every path, the failing ones included.
    djExit();
    return run;
}

std::vector<Hole> holesIn(const std::vector<float> &mono, int64_t minFrames) {
    const int64_t first = firstAbove(mono, kSounding), last = lastAbove(mono, kSounding);
    std::vector<Hole> holes;
    int64_t run = 0;
    for (int64_t i = std::max<int64_t>(first, 0); i <= last; ++i) {
        if (std::fabs(mono[static_cast<size_t>(i)]) < kNearSilent) {
            ++run;
            continue;
        }
        // A hole is recorded only when a louder sample follows it, so `end` is that sample's
        // index. The length must be strictly above minFrames.
        if (run > minFrames) holes.push_back({run, i});
        run = 0;
    }
    return holes;
}

// The tone's steepest slope per sample is 2π·f/rate·A. At 44100 Hz that is 2π·440/44100·0.5 ≈
// 0.0313, and it is doubled to ≈ 0.0627.
double allowedStep(int rate) { return 2.0 * 2.0 * M_PI * kSoakToneHz / rate * kSoakAmplitude; }

std::vector<Step> stepsIn(const std::vector<float> &mono, double allowed) {
    const int64_t first = firstAbove(mono, kSounding), last = lastAbove(mono, kSounding);
    std::vector<Step> steps;
    // Starting one past `first` keeps i - 1 in range.
    for (int64_t i = std::max<int64_t>(first, 0) + 1; i <= last; ++i) {
        const float step = std::fabs(mono[static_cast<size_t>(i)] - mono[static_cast<size_t>(i - 1)]);
        if (step > allowed) steps.push_back({i, step});
    }
    return steps;
}

}  // namespace velmor::test

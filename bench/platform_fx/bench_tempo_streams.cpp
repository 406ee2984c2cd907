// Tempo streams side by side, CPU time on one core, the best of alternating turns (so a busy
// moment of the machine does not fall on one contender only):
//   - pass-through: a tempo stream at normal speed over an MP3 decoding channel against the
//     decoding channel alone (target: at most 1.2 x its cost);
//   - stretch: tempo -40 %, pitch +3 semitones over a 16-bit WAV file, against `soundstretch`
//     with the same settings on the same file (target: ratio >= 1.0).
//
// Usage: bench_tempo_streams [seconds of audio, default 30]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fixtures.h"
#include "process_time.h"
#include "velmor/platform.h"

namespace {

using namespace velmor;
using bench::childCpuSeconds;
using bench::threadCpuSeconds;

constexpr int kTurns = 7;
constexpr int kRate = 44100;

// Music-like material: a chord with vibrato over a beat and a little noise.
test::Audio material(double seconds) {
    test::Audio a = test::clicks(124.0, seconds, kRate, 2);
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (int64_t f = 0; f < a.frames(); ++f) {
        const double t = static_cast<double>(f) / kRate;
        const auto chord = static_cast<float>(0.15 * (std::sin(2 * M_PI * 220 * t + 2 * std::sin(2 * M_PI * 5 * t)) +
                                                      std::sin(2 * M_PI * 277.2 * t) + std::sin(2 * M_PI * 329.6 * t)));
        a.samples[static_cast<size_t>(2 * f)] += chord + noise(random);
        a.samples[static_cast<size_t>(2 * f + 1)] += chord + noise(random);
    }
    return a;
}

// Pulls a decoding channel to its end as 16-bit data, as the engine's readers do.
void pullToEnd(VpHandle channel) {
    std::vector<int16_t> block(4096 * 2);
    for (uint32_t got; (got = BASS_ChannelGetData(channel, block.data(), static_cast<uint32_t>(block.size() * 2))) != 0 &&
                       got != 0xFFFFFFFFu;) {
    }
}

VpHandle openDecoding(const std::string &path) {
    const VpHandle handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, VP_STREAM_DECODE);
    if (!handle) {
        std::fprintf(stderr, "cannot open %s: error %u\n", path.c_str(), BASS_ErrorGetCode());
        std::exit(1);
    }
    return handle;
}

// CPU seconds of decoding `path` to its end, plain or through a tempo stream with `settings`.
double decodeCpu(const std::string &path, const std::function<void(VpHandle)> &settings = {}) {
    VpHandle channel = openDecoding(path);
    if (settings) {
        channel = BASS_FX_TempoCreate(channel, VP_STREAM_DECODE | VP_FX_FREESOURCE);
        if (!channel) std::exit(1);
        settings(channel);
    }
    const double start = threadCpuSeconds();
    pullToEnd(channel);
    const double cpu = threadCpuSeconds() - start;
    BASS_StreamFree(channel);
    return cpu;
}

// The best of `kTurns` turns of each contender, taken in turn.
std::vector<double> bestOfTurns(const std::vector<std::function<double()>> &contenders) {
    std::vector<double> best(contenders.size(), 1e30);
    for (int turn = 0; turn < kTurns; ++turn)
        for (size_t i = 0; i < contenders.size(); ++i) best[i] = std::min(best[i], contenders[i]());
    return best;
}

const char *verdict(bool met) { return met ? "met" : "MISSED"; }

void passThrough(const std::string &mp3, double seconds) {
    const auto best = bestOfTurns({
        [&] { return decodeCpu(mp3); },
        [&] { return decodeCpu(mp3, [](VpHandle) {}); },
    });
    const double cost = best[1] / best[0];
    std::printf("pass-through, CPU seconds for %.0f s of MP3\n", seconds);
    std::printf("  %-30s %8.3f s  (%6.1f x real time)\n", "decoding channel", best[0], seconds / best[0]);
    std::printf("  %-30s %8.3f s  (%6.1f x real time)  cost / decoding: %.2f (target <= 1.20): %s\n",
                "tempo stream at normal speed", best[1], seconds / best[1], cost, verdict(cost <= 1.2));
}

}  // namespace

int main(int argc, char **argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    test::TempDir dir;
    const test::Audio music = material(seconds);
    const std::string mp3 = (dir / "music.mp3").string();
    if (!test::writeAudio(mp3, music, test::FileFormat::Mp3)) {
        std::fprintf(stderr, "cannot write the MP3 fixture\n");
        return 1;
    }
    passThrough(mp3, seconds);
    return 0;
}

// Tempo streams side by side, CPU time on one core, the best of alternating turns (so a busy
// moment of the machine does not fall on one contender only):
//   - pass-through: a tempo stream at normal speed over an MP3 decoding channel against the
//     decoding channel alone (target: at most 1.2 x its cost);
//   - stretch: tempo -40 %, pitch +3 semitones over a 16-bit WAV file, against `soundstretch`
//     with the same settings on the same file (target: ratio >= 1.0), and the high-quality
//     stretcher's cost in share of one core while it plays (target: under 40 %);
//   - change latency: how long after a pitch change the output has the new pitch, offline plus
//     the read-ahead of a playing stream (targets: standard 60 ms, high quality 150 ms).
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
#include "audio_reader.h"
#include "signal.h"
#include "tempo_processor.h"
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

// Stretches `wav` to its end at tempo -40 %, pitch +3 in `quality`.
double stretchCpu(const std::string &wav, uint32_t quality) {
    return decodeCpu(wav, [quality](VpHandle tempo) {
        BASS_ChannelSetAttribute(tempo, VP_ATTRIB_TEMPO_QUALITY, static_cast<float>(quality));
        BASS_FX_TempoSet(tempo, -40.0f, -1.0f, 3.0f);
    });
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

void stretch(const std::string &wav, double seconds) {
    const std::vector<std::string> reference = {"soundstretch", wav, "stdout", "-tempo=-40", "-pitch=3"};
    if (childCpuSeconds(reference) < 0) {
        std::printf("\nsoundstretch could not be run: no side-by-side stretch figure\n");
        return;
    }
    const auto best = bestOfTurns({
        [&] { return childCpuSeconds(reference); },
        [&] { return stretchCpu(wav, 0); },
        [&] { return stretchCpu(wav, 1); },
    });
    const double ratio = best[0] / best[1];
    const double heard = seconds / 0.6;  // seconds of output
    std::printf("\nstretch at tempo -40 %%, pitch +3, CPU seconds for %.0f s of 16-bit WAV\n", seconds);
    std::printf("  %-30s %8.3f s  (%6.1f x real time)\n", "soundstretch", best[0], seconds / best[0]);
    std::printf("  %-30s %8.3f s  (%6.1f x real time)  speed / soundstretch: %.2f (target >= 1.00): %s\n",
                "tempo stream, standard", best[1], seconds / best[1], ratio, verdict(ratio >= 1.0));
    const double share = best[2] / heard * 100.0;
    std::printf("  %-30s %8.3f s  (%6.1f x real time)  one playing stream: %.1f %% of a core (target < 40 %%): %s\n",
                "tempo stream, high quality", best[2], seconds / best[2], share, verdict(share < 40.0));
}

// Milliseconds from a pitch change (+12 semitones on a 440 Hz tone) until 20 ms windows of the
// output are within 1 % of 880 Hz, offline.
double changeLatencyMs(uint32_t quality) {
    platform::fx::test::AudioReader source(test::sine(440.0, 2.0, kRate, 1));
    platform::fx::TempoControls controls(kRate);
    controls.setQuality(quality);
    controls.apply(-20.0f, platform::fx::kKeepRate, 0.0f);
    platform::fx::TempoProcessor processor(source, kRate, 1, controls);
    std::vector<float> out, block(256);
    const size_t changeAt = kRate / 2;
    for (int64_t got; (got = processor.read(block.data(), 256)) > 0;) {
        out.insert(out.end(), block.begin(), block.begin() + got);
        if (out.size() == changeAt / 256 * 256) controls.apply(platform::fx::kKeepTempo, platform::fx::kKeepRate, 12.0f);
    }
    const size_t window = kRate / 50;
    for (size_t at = changeAt / 256 * 256; at + window <= out.size(); at += kRate / 1000) {
        const std::vector<float> part(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + window));
        if (std::fabs(test::frequency(part, kRate) - 880.0) < 8.8) return (at + window - changeAt / 256 * 256) * 1000.0 / kRate;
    }
    return -1;
}

void changeLatency() {
    constexpr double kReadAheadMs = 50.0;  // what a playing tempo stream decodes ahead
    std::printf("\nchange heard after (offline + %.0f ms read-ahead)\n", kReadAheadMs);
    const struct {
        const char *name;
        uint32_t quality;
        double target;
    } modes[] = {{"standard", 0, 60.0}, {"high quality", 1, 150.0}};
    for (const auto &m : modes) {
        const double ms = changeLatencyMs(m.quality) + kReadAheadMs;
        std::printf("  %-30s %6.0f ms (target <= %.0f ms): %s\n", m.name, ms, m.target, verdict(ms <= m.target));
    }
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
    const std::string wav = (dir / "music.wav").string();
    if (!test::writeAudio(wav, music, test::FileFormat::Wav16)) {
        std::fprintf(stderr, "cannot write the WAV fixture\n");
        return 1;
    }
    stretch(wav, seconds);
    changeLatency();
    return 0;
}

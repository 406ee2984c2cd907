// Tempo streams side by side, CPU time on one core, the best of alternating turns (so a busy
// moment of the machine does not fall on one contender only):
//   - pass-through: a tempo stream at normal speed over an MP3 decoding channel against the
//     decoding channel alone (target: at most 1.2 x its cost);
//   - stretch: tempo -40 %, pitch +3 semitones over a 16-bit WAV file, against `soundstretch`
//     with the same settings on the same file (target: ratio >= 1.0), and the high-quality
//     stretcher's cost in share of one core while it plays (target: under 40 %);
//   - change latency: how long after a pitch change on a stream being played (on a virtual
//     output) the new pitch is heard (targets: standard 60 ms, high quality 150 ms).
//
// Usage: bench_tempo_streams [seconds of audio, default 30]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fixtures.h"
#include "process_time.h"
#include "signal.h"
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
        channel = BASS_FX_TempoCreate(channel, uint32_t{VP_STREAM_DECODE} | uint32_t{VP_FX_FREESOURCE});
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

// A pitch change (+12 semitones on a 440 Hz tone) on a stream being played on a virtual WAV
// output: the channel replaces what it decoded ahead from about one device period on. Heard
// after = milliseconds of sound from the frame playing when the call returned until the end of
// the first 20 ms window at 880 Hz (the window is part of the figure, as a listener needs a
// moment to hear a pitch); the call's own time is reported as well, as on a sound card the
// first frames of the new sound must be made within it.
struct HeardChange {
    double heardMs = -1, callMs = -1;
};

HeardChange changeHeardWhilePlaying(const std::string &tone, const std::string &out, uint32_t quality) {
    constexpr int kWavOutput = 1;
    HeardChange result;
    if (!BASS_Init(kWavOutput, kRate, 0, nullptr, nullptr)) return result;
    const VpHandle tempo = BASS_FX_TempoCreate(openDecoding(tone), VP_FX_FREESOURCE);
    BASS_ChannelSetAttribute(tempo, VP_ATTRIB_TEMPO_QUALITY, static_cast<float>(quality));
    BASS_ChannelPlay(tempo, 0);
    const bool started = test::waitUntil([&] { return BASS_ChannelGetPosition(tempo) >= kRate * 4 / 2; });
    const auto before = std::chrono::steady_clock::now();
    BASS_FX_TempoSet(tempo, -100.0f, -1.0f, 12.0f);
    result.callMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    const auto changedAt = static_cast<int64_t>(BASS_ChannelGetPosition(tempo) / 4);
    test::waitUntil([&] { return BASS_ChannelIsActive(tempo) == VP_ACTIVE_STOPPED; }, std::chrono::seconds(20));
    BASS_StreamFree(tempo);
    BASS_Free();
    const std::vector<float> left = test::channel(test::readAudio(out), 0);
    const int64_t start = test::firstAbove(left, 0.01f);
    if (!started || start < 0) return result;
    const int64_t from = start + changedAt;  // normal speed up to the change
    const int64_t window = kRate / 50;
    for (int64_t at = from - window; at + window <= static_cast<int64_t>(left.size()); at += kRate / 1000) {
        const std::vector<float> part(left.begin() + at, left.begin() + at + window);
        if (std::fabs(test::frequency(part, kRate) - 880.0) < 8.8) {
            result.heardMs = std::max<int64_t>(0, at + window - from) * 1000.0 / kRate;
            break;
        }
    }
    return result;
}

void changeLatency(const test::TempDir &dir) {
    const std::string tone = (dir / "tone.wav").string();
    if (!test::writeAudio(tone, test::sine(440.0, 1.0, kRate, 2), test::FileFormat::Wav16)) return;
    const std::string out = (dir / "out.wav").string();
    std::printf("\nchange heard while playing (median of %d runs; a device period of 10 ms)\n", kTurns);
    const struct {
        const char *name;
        uint32_t quality;
        double target;
    } modes[] = {{"standard", 0, 60.0}, {"high quality", 1, 150.0}};
    for (const auto &m : modes) {
        std::vector<double> heard, call;
        for (int turn = 0; turn < kTurns; ++turn) {
            const HeardChange c = changeHeardWhilePlaying(tone, out, m.quality);
            if (c.heardMs < 0) continue;
            heard.push_back(c.heardMs);
            call.push_back(c.callMs);
        }
        if (heard.empty()) {
            std::printf("  %-30s could not be measured\n", m.name);
            continue;
        }
        std::sort(heard.begin(), heard.end());
        std::sort(call.begin(), call.end());
        const double ms = heard[heard.size() / 2];
        std::printf("  %-30s %6.0f ms (target <= %.0f ms): %s   the call took %.1f ms\n", m.name, ms, m.target,
                    verdict(ms <= m.target), call[call.size() / 2]);
    }
}

}  // namespace

int main(int argc, char **argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    test::TempDir dir;
    // The change latency plays on a virtual output writing here; set before the first device.
    setenv("VELMOR_VIRTUAL_OUTPUTS", ("wav:" + (dir / "out.wav").string()).c_str(), 1);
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
    changeLatency(dir);
    return 0;
}

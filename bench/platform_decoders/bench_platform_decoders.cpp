// Decode throughput per format, in multiples of real time on one core, and the MP3 decoder
// measured side by side with `mpg123 -t` on the same file (target: at least 0.9 x its speed).
//
// Usage: bench_platform_decoders [seconds of audio per file, default 60]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "decoders.h"
#include "fixtures.h"

namespace {

using namespace velmor;

constexpr int kRepeats = 5;  // best of: the least disturbed run on a shared machine

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Something like music: a few tones with vibrato over soft noise, so the encoders work.
test::Audio musicLike(double seconds) {
    test::Audio audio{44100, 2, {}};
    const auto frames = static_cast<int64_t>(seconds * audio.rate);
    audio.samples.resize(static_cast<size_t>(frames * 2));
    std::mt19937 noise(42);
    std::uniform_real_distribution<float> hiss(-0.05f, 0.05f);
    for (int64_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / audio.rate;
        const double tone = 0.2 * std::sin(2 * M_PI * 220 * t + 3 * std::sin(2 * M_PI * 5 * t)) +
                            0.15 * std::sin(2 * M_PI * 660 * t) + 0.1 * std::sin(2 * M_PI * 1750 * t * (1 + 0.01 * std::sin(t)));
        audio.samples[static_cast<size_t>(f * 2)] = static_cast<float>(tone) + hiss(noise);
        audio.samples[static_cast<size_t>(f * 2 + 1)] = static_cast<float>(tone * 0.8) + hiss(noise);
    }
    return audio;
}

// CPU seconds of the best of kRepeats runs of `decode`.
double bestCpuSeconds(const std::function<void()> &decode) {
    double best = 1e30;
    for (int i = 0; i < kRepeats; ++i) {
        const double start = threadCpuSeconds();
        decode();
        best = std::min(best, threadCpuSeconds() - start);
    }
    return best;
}

// Opens `input` and pulls it to the end, as a playing channel's decoder thread would.
int64_t decodeThroughSource(const platform::Input &input, bool module) {
    int32_t error = 0;
    auto source = module ? platform::openModule(input, 0, 44100, &error)
                         : platform::openStream(input, VP_STREAM_ACCURATE, &error);
    if (!source) {
        std::fprintf(stderr, "cannot open %s: error %d\n", input.path.c_str(), error);
        std::exit(1);
    }
    std::vector<float> block(4096 * source->channelCount());
    int64_t frames = 0;
    for (int64_t got; (got = source->read(block.data(), 4096)) > 0;) frames += got;
    return frames;
}

// CPU seconds (user + system) `mpg123 -t` spends on `path`, best of kRepeats; negative when
// mpg123 cannot be run.
double mpg123CpuSeconds(const std::string &path) {
    double best = 1e30;
    for (int i = 0; i < kRepeats; ++i) {
        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        const pid_t child = fork();
        if (child == 0) {
            execlp("mpg123", "mpg123", "-q", "-t", path.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
        getrusage(RUSAGE_CHILDREN, &after);
        auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
        const double used = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
        best = std::min(best, used);
    }
    return best;
}

struct Format {
    const char *name;
    test::FileFormat format;
    const char *file;
};

}  // namespace

int main(int argc, char **argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    test::TempDir dir;
    const test::Audio music = musicLike(seconds);

    std::printf("decode throughput, one core, %.0f s of 44.1 kHz stereo per file (best of %d)\n", seconds, kRepeats);
    std::printf("%-12s %12s\n", "format", "x real time");
    const Format formats[] = {
        {"WAV 16-bit", test::FileFormat::Wav16, "music.wav"},
        {"WAV IMA", test::FileFormat::WavImaAdpcm, "music-ima.wav"},
        {"FLAC", test::FileFormat::Flac, "music.flac"},
        {"Ogg Vorbis", test::FileFormat::OggVorbis, "music.ogg"},
        {"MP3", test::FileFormat::Mp3, "music.mp3"},
    };
    double mp3Cpu = -1;
    for (const auto &format : formats) {
        const auto path = dir / format.file;
        if (!test::writeAudio(path, music, format.format)) {
            std::printf("%-12s %12s\n", format.name, "(cannot write)");
            continue;
        }
        platform::Input input;
        input.path = path.string();
        int64_t frames = 0;
        const double cpu = bestCpuSeconds([&] { frames = decodeThroughSource(input, false); });
        std::printf("%-12s %12.1f\n", format.name, static_cast<double>(frames) / 44100.0 / cpu);
        if (format.format == test::FileFormat::Mp3) mp3Cpu = cpu;
    }

    // A module: the tiny test module renders its 7.7 s song; repeat the render to get a figure.
    test::writeBytes(dir / "tiny.mod", test::tinyModule());
    platform::Input module;
    module.path = (dir / "tiny.mod").string();
    int64_t moduleFrames = 0;
    const double moduleCpu = bestCpuSeconds([&] {
        moduleFrames = 0;
        for (int i = 0; i < 8; ++i) moduleFrames += decodeThroughSource(module, true);
    });
    std::printf("%-12s %12.1f\n", "MOD", static_cast<double>(moduleFrames) / 44100.0 / moduleCpu);

    if (mp3Cpu <= 0) return 0;
    // mpg123's own start-up (measured on a file of a tenth of a second) is not decoding.
    const double whole = mpg123CpuSeconds((dir / "music.mp3").string());
    const bool shortWritten = test::writeAudio(dir / "short.mp3", musicLike(0.1), test::FileFormat::Mp3);
    const double startup = shortWritten ? mpg123CpuSeconds((dir / "short.mp3").string()) : 0.0;
    if (whole < 0 || startup < 0) {
        std::printf("\nmpg123 -t could not be run: no side-by-side figure\n");
        return 0;
    }
    const double reference = std::max(whole - startup, 1e-6);
    const double ratio = reference / mp3Cpu;
    std::printf("\nMP3 side by side (CPU seconds for %.0f s of audio)\n", seconds);
    std::printf("  mpg123 -t          %8.3f s  (%6.1f x real time; %.3f s with its start-up)\n", reference,
                seconds / reference, whole);
    std::printf("  our MP3 Source     %8.3f s  (%6.1f x real time)\n", mp3Cpu, seconds / mp3Cpu);
    std::printf("  speed relative to mpg123 -t: %.2f (target >= 0.90): %s\n", ratio, ratio >= 0.9 ? "met" : "MISSED");
    return 0;
}

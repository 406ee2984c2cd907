// Decode throughput per format, in multiples of real time on one core, and the MP3 decoder
// measured side by side with `mpg123 -t` on the same file (targets: the decoder at least 0.9 x
// its speed, a decoding channel delivering 16-bit data at least as fast).
//
// Usage: bench_platform_decoders [seconds of audio per file, default 60]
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
#include "process_time.h"
#if VP_BENCH_WITH_CORE
#include "velmor/platform.h"
#endif
#if VP_BENCH_WITH_EXT
#include "encoder.h"
#include "ffmpeg_source.h"
#endif

namespace {

using namespace velmor;

constexpr int kRepeats = 5;  // best of: the least disturbed run on a shared machine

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
        const double start = bench::threadCpuSeconds();
        decode();
        best = std::min(best, bench::threadCpuSeconds() - start);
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

#if VP_BENCH_WITH_CORE
// Creates a decoding channel on `path` and pulls it to the end as 16-bit data, as a tempo
// stream or the BPM analysis would.
int64_t decodeThroughChannel(const std::string &path) {
    const VpHandle handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, VP_STREAM_DECODE | VP_STREAM_ACCURATE);
    if (!handle) {
        std::fprintf(stderr, "cannot open %s as a channel: error %u\n", path.c_str(), BASS_ErrorGetCode());
        std::exit(1);
    }
    std::vector<int16_t> block(4096 * 2);
    int64_t bytes = 0;
    for (uint32_t got; (got = BASS_ChannelGetData(handle, block.data(), static_cast<uint32_t>(block.size() * 2))) != 0 &&
                       got != 0xFFFFFFFFu;)
        bytes += got;
    BASS_StreamFree(handle);
    return bytes / 4;
}
#endif

// CPU seconds (user + system) of one `mpg123 -t` run on `path`; negative when mpg123 cannot
// be run.
double mpg123CpuSeconds(const std::string &path) { return bench::childCpuSeconds({"mpg123", "-q", "-t", path}); }

// Best CPU seconds of each contender, measured in turns so that a busy moment of the machine
// does not fall on one of them only.
struct SideBySide {
    double mpg123 = 1e30;
    double startup = 1e30;  // mpg123 on a file of a tenth of a second: its start-up, not decoding
    double source = 1e30;
    double channel = 1e30;
};

SideBySide measureSideBySide(const std::string &mp3, const std::string &shortMp3) {
    constexpr int kTurns = 9;
    SideBySide best;
    platform::Input input;
    input.path = mp3;
    for (int turn = 0; turn < kTurns; ++turn) {
        best.mpg123 = std::min(best.mpg123, mpg123CpuSeconds(mp3));
        best.startup = std::min(best.startup, mpg123CpuSeconds(shortMp3));
        double start = bench::threadCpuSeconds();
        decodeThroughSource(input, false);
        best.source = std::min(best.source, bench::threadCpuSeconds() - start);
#if VP_BENCH_WITH_CORE
        start = bench::threadCpuSeconds();
        decodeThroughChannel(mp3);
        best.channel = std::min(best.channel, bench::threadCpuSeconds() - start);
#endif
    }
    return best;
}

#if VP_BENCH_WITH_EXT
// The ext library's formats: encoded with FFmpeg, decoded through the FFmpeg Source.
void measureExtFormats(const test::TempDir &dir, const test::Audio &music) {
    const struct {
        const char *name, *codec, *muxer, *file;
        int rate;
    } formats[] = {{"WMA", "wmav2", "asf", "music.wma", 44100},    {"AAC", "aac", "ipod", "music.m4a", 44100},
                   {"ALAC", "alac", "ipod", "music-alac.m4a", 44100}, {"AC3", "ac3", "ac3", "music.ac3", 44100},
                   {"WavPack", "wavpack", "wv", "music.wv", 44100},  {"Opus", "libopus", "ogg", "music.opus", 48000}};
    for (const auto &format : formats) {
        test::Audio audio = music;
        audio.rate = format.rate;  // the same samples; Opus only takes 48 kHz
        std::string why;
        if (!test::encodeWithFfmpeg(dir / format.file, audio, format.codec, format.muxer, &why)) {
            std::printf("%-12s %12s\n", format.name, why.c_str());
            continue;
        }
        platform::Input input;
        input.path = (dir / format.file).string();
        int64_t frames = 0;
        const double cpu = bestCpuSeconds([&] {
            int32_t error = 0;
            auto source = platform::ext::openFfmpeg(input, 0, &error);
            if (!source) std::exit(1);
            std::vector<float> block(4096 * source->channelCount());
            frames = 0;
            for (int64_t got; (got = source->read(block.data(), 4096)) > 0;) frames += got;
        });
        std::printf("%-12s %12.1f\n", format.name, static_cast<double>(frames) / format.rate / cpu);
    }
}
#endif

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
#if VP_BENCH_WITH_EXT
    measureExtFormats(dir, music);
#endif

    if (mp3Cpu <= 0) return 0;
    if (!test::writeAudio(dir / "short.mp3", musicLike(0.1), test::FileFormat::Mp3) ||
        mpg123CpuSeconds((dir / "short.mp3").string()) < 0) {
        std::printf("\nmpg123 -t could not be run: no side-by-side figure\n");
        return 0;
    }
    const SideBySide best = measureSideBySide((dir / "music.mp3").string(), (dir / "short.mp3").string());
    const double reference = std::max(best.mpg123 - best.startup, 1e-6);
    auto report = [&](const char *name, double cpu, double target) {
        const double ratio = reference / cpu;
        std::printf("  %-18s %8.3f s  (%6.1f x real time)  speed / mpg123 -t: %.2f (target >= %.2f): %s\n", name, cpu,
                    seconds / cpu, ratio, target, ratio >= target ? "met" : "MISSED");
    };
    std::printf("\nMP3 side by side, CPU seconds for %.0f s of audio (best of turns)\n", seconds);
    std::printf("  %-18s %8.3f s  (%6.1f x real time; %.3f s with its start-up)\n", "mpg123 -t", reference,
                seconds / reference, best.mpg123);
    report("our MP3 Source", best.source, 0.9);
#if VP_BENCH_WITH_CORE
    report("decoding channel", best.channel, 1.0);
#endif
    return 0;
}

// Time from asking for a file to its first audible frame, per decoder format (target: 100 ms),
// in its three parts: opening the file (format probe, the accurate-length scan), the play call
// (first decode into the channel's ring), and the sound's own distance from a tone started in
// the same mixer pass (decoder priming, encoder delay, resampling).
//
// Usage: bench_first_frame [seconds of audio per file, default 300]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "signal.h"
#include "velmor/platform.h"

namespace {

using namespace velmor;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kWavDevice = 1;
constexpr float kAudible = 0.02f;
constexpr int kRepeats = 3;  // best of: the least disturbed run on a shared machine

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

struct Figures {
    double openMs = 1e9, playMs = 1e9, soundMs = 1e9;
};

// One format: how its fixture is made.
struct Format {
    const char *name;
    const char *file;
    std::function<bool(const std::filesystem::path &, double seconds)> write;
};

bool writeWith(test::FileFormat format, const std::filesystem::path &path, double seconds) {
    return test::writeAudio(path, test::sine(440, seconds, kRate, 2, 0.25), format);
}

// The file of the slow-start report: MPEG-2 Layer III at 22.05 kHz, CBR, no Xing header, ID3v1.
bool writeMpeg2(const std::filesystem::path &path, double seconds) {
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=22050:duration=" +
                                std::to_string(static_cast<int>(seconds)) +
                                " -ac 2 -c:a libmp3lame -b:a 80k -write_xing 0 -id3v2_version 0 -write_id3v1 1 '" +
                                path.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// One run: the file opened and played beside the reference tone; false when it could not.
bool measure(const std::filesystem::path &file, const std::filesystem::path &tone, const std::filesystem::path &out,
             Figures &best) {
    if (!BASS_Init(kWavDevice, kRate, 0, nullptr, nullptr)) return false;
    BASS_Pause();
    const VpHandle reference = BASS_StreamCreateFile(0, tone.c_str(), 0, 0, 0);
    auto start = Clock::now();
    const VpHandle stream = BASS_StreamCreateFile(0, file.c_str(), 0, 0, VP_STREAM_ACCURATE);
    const double openMs = msSince(start);
    if (!reference || !stream) {
        BASS_Free();
        return false;
    }
    BASS_ChannelSetAttributes(reference, -1, -1, -100);
    BASS_ChannelSetAttributes(stream, -1, -1, 100);
    BASS_ChannelPlay(reference, 0);
    start = Clock::now();
    BASS_ChannelPlay(stream, 0);
    const double playMs = msSince(start);
    BASS_Start();
    while (BASS_ChannelIsActive(reference) != VP_ACTIVE_STOPPED) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    BASS_Free();
    const test::Audio heard = test::readAudio(out);
    const int64_t toneStart = test::firstAbove(test::channel(heard, 0), kAudible);
    const int64_t fileStart = test::firstAbove(test::channel(heard, 1), kAudible);
    if (toneStart < 0 || fileStart < 0) return false;
    best.openMs = std::min(best.openMs, openMs);
    best.playMs = std::min(best.playMs, playMs);
    best.soundMs = std::min(best.soundMs, static_cast<double>(fileStart - toneStart) * 1000.0 / kRate);
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 300.0;
    test::TempDir dir;
    const auto out = dir / "out.wav";
    setenv("VELMOR_VIRTUAL_OUTPUTS", ("wav:" + out.string()).c_str(), 1);
    const auto tone = dir / "tone.wav";
    if (!test::writeAudio(tone, test::sine(1000, 0.3, kRate, 2, 0.5), test::FileFormat::Wav16)) return 1;

    const std::vector<Format> formats = {
        {"WAV 16-bit", "a.wav", [](auto &p, double s) { return writeWith(test::FileFormat::Wav16, p, s); }},
        {"FLAC", "a.flac", [](auto &p, double s) { return writeWith(test::FileFormat::Flac, p, s); }},
        {"Ogg Vorbis", "a.ogg", [](auto &p, double s) { return writeWith(test::FileFormat::OggVorbis, p, s); }},
        {"MP3 44.1 kHz", "a.mp3", [](auto &p, double s) { return writeWith(test::FileFormat::Mp3, p, s); }},
        {"MP3 22.05 kHz CBR, no Xing", "b.mp3", writeMpeg2},
    };
    std::printf("first audible frame, %.0f s files, best of %d (target: total under 100 ms)\n", seconds, kRepeats);
    std::printf("%-28s %9s %9s %9s %9s\n", "format", "open ms", "play ms", "sound ms", "total ms");
    for (const Format &format : formats) {
        const auto file = dir / format.file;
        if (!format.write(file, seconds)) {
            std::printf("%-28s fixture could not be written\n", format.name);
            continue;
        }
        Figures best;
        bool ok = true;
        for (int i = 0; i < kRepeats && ok; ++i) ok = measure(file, tone, out, best);
        if (!ok) {
            std::printf("%-28s could not be played (error %d)\n", format.name, BASS_ErrorGetCode());
            continue;
        }
        std::printf("%-28s %9.1f %9.1f %9.1f %9.1f\n", format.name, best.openMs, best.playMs, best.soundMs,
                    best.openMs + best.playMs + best.soundMs);
    }
    return 0;
}

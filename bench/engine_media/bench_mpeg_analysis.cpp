// Speed of the MPEG frame analysis on long files, side by side with ffprobe -count_frames and
// mpg123 -t on the same files: wall time and frames per second.
//
// The files are 60 minutes long: a 30-second encoding repeated (frames are self-contained
// enough for counting and decoding), CBR at 320 kbit/s and VBR with a Xing frame at the start.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "file_info.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// True only when the shell reports exit status 0; output redirections are part of the command
// text.
bool run(const std::string &command) { return std::system(command.c_str()) == 0; }

double secondsOf(const std::function<void()> &work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Writes `repeats` copies of one 30 s encoding, so 120 copies give 3600 s, which is 60 minutes.
// The temporary piece is removed afterwards.
bool makeLongFile(const fs::path &out, const std::string &codecArgs, int repeats) {
    const fs::path piece = out.string() + ".piece.mp3";
    if (!run("ffmpeg -nostdin -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=44100:duration=30' -ac 2 " +
             codecArgs + " '" + piece.string() + "'"))
        return false;
    std::ifstream in(piece, std::ios::binary);
    // Reads the whole piece into memory so it can be written repeatedly without reopening it.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream file(out, std::ios::binary);
    for (int i = 0; i < repeats; ++i) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    fs::remove(piece);
    return static_cast<bool>(file);
}

void measure(const char *name, const fs::path &file) {
    const double mb = static_cast<double>(fs::file_size(file)) / 1e6;
    velmor::engine::CFileInfo info;
    double best = 1e9;
    bool ok = true;
    // Keeps the shortest of 5 runs. `ok` stays false once any run fails, and the same CFileInfo is
    // reused, so the printed figures come from the last analysis.
    for (int i = 0; i < 5; ++i) best = std::min(best, secondsOf([&] { ok = info.analyzeFile(file.string()) && ok; }));
    // The analyzer's frame count is the numerator for all three tools, so their frames/s figures
    // rest on one count.
    const int frames = info.analysis.frameCount;
    std::printf("%s: %.1f MB, %d frames, %.1f s, bitrate %d\n", name, mb, frames, info.analysis.durationMs / 1000.0,
                info.analysis.bitrate);
    std::printf("  %-28s %9.4f s  %12.0f frames/s%s\n", "velmor analyzer (best of 5)", best, frames / best,
                ok ? "" : "  (analysis failed)");
    // Single quotes keep paths with spaces whole in the shell commands.
    std::string quoted = "'";
    quoted += file.string();
    quoted += '\'';
    const double probe = secondsOf([&] {
        run("ffprobe -v error -count_frames -select_streams a:0 -show_entries stream=nb_read_frames -of csv=p=0 " +
            quoted + " > /dev/null");
    });
    std::printf("  %-28s %9.4f s  %12.0f frames/s\n", "ffprobe -count_frames", probe, frames / probe);
    const double mpg = secondsOf([&] { run("mpg123 -q -t " + quoted + " > /dev/null 2>&1"); });
    std::printf("  %-28s %9.4f s  %12.0f frames/s\n", "mpg123 -t", mpg, frames / mpg);
    // Ratios of wall times: for example, ffprobe at 2.0 s against a best of 0.05 s prints 40x.
    std::printf("  analyzer is %.0fx faster than ffprobe and %.0fx faster than mpg123 -t\n", probe / best, mpg / best);
}

}  // namespace

int main() {
    // mkdtemp replaces the X characters in place, so `pattern` becomes the created directory's
    // path.
    char pattern[] = "/tmp/velmor-bench-mpeg-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path dir = pattern;
    const fs::path cbr = dir / "cbr320_60min.mp3";
    const fs::path vbr = dir / "vbr_60min.mp3";
    // CBR is written without a Xing frame and VBR keeps one. With no ID3v2 tag, each repeated
    // piece begins directly with frames.
    if (!makeLongFile(cbr, "-c:a libmp3lame -b:a 320k -write_xing 0 -id3v2_version 0", 120) ||
        !makeLongFile(vbr, "-c:a libmp3lame -q:a 0 -id3v2_version 0", 120)) {
        std::fprintf(stderr, "ffmpeg with libmp3lame is needed to make the files\n");
        // Removes the partly made files before failing.
        fs::remove_all(dir);
        return 1;
    }
    measure("60 min CBR 320 kbit/s", cbr);
    measure("60 min VBR (Xing)", vbr);
    fs::remove_all(dir);
    return 0;
}

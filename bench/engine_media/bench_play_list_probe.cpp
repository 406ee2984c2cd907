// Loading a play list of 1000 local files with extended information: every item is opened
// through the platform once for its duration and ID3v1 texts. Target: under 2 s.
//
// The items are hard links to a few real files (4-minute CBR MP3, 3-minute VBR MP3 with an
// ID3v1 tag, 30-second WAV, Ogg Vorbis), so the list costs no disk space and each item is a
// separate path.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dj_api.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool encode(const fs::path &out, double seconds, const std::string &args) {
    std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=44100:duration=";
    command += std::to_string(seconds);
    command += "' -ac 2 ";
    command += args;
    command += " '";
    command += out.string();
    command += '\'';
    return std::system(command.c_str()) == 0;
}

void appendId3v1(const fs::path &file) {
    char block[128] = {'T', 'A', 'G'};
    std::snprintf(block + 3, 30, "Benchmark title");
    std::ofstream(file, std::ios::binary | std::ios::app).write(block, sizeof block);
}

}  // namespace

int main() {
    char pattern[] = "/tmp/velmor-bench-list-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path dir = pattern;
    const std::vector<fs::path> sources = {dir / "cbr.mp3", dir / "vbr.mp3", dir / "tone.wav", dir / "tone.ogg"};
    if (!encode(sources[0], 240, "-c:a libmp3lame -b:a 128k") || !encode(sources[1], 180, "-c:a libmp3lame -q:a 4") ||
        !encode(sources[2], 30, "-c:a pcm_s16le") || !encode(sources[3], 60, "-c:a libvorbis")) {
        std::fprintf(stderr, "ffmpeg with libmp3lame and libvorbis is needed to make the files\n");
        fs::remove_all(dir);
        return 1;
    }
    appendId3v1(sources[1]);
    const fs::path items = dir / "items";
    fs::create_directory(items);
    std::ofstream list(dir / "list.m3u", std::ios::binary);
    constexpr int kItems = 1000;
    for (int i = 0; i < kItems; ++i) {
        const fs::path &source = sources[static_cast<size_t>(i) % sources.size()];
        const fs::path item = items / (std::to_string(i) + source.extension().string());
        fs::create_hard_link(source, item);
        list << item.string() << "\r\n";
    }
    list.close();

    setenv("VELMOR_VIRTUAL_OUTPUTS", "null", 1);
    setenv("TMPDIR", dir.c_str(), 1);
    if (!djInit(1)) return 1;
    djInitOutputs(0, 500);
    const int16_t player = djAddPlayer(0);
    const std::string listPath = (dir / "list.m3u").string();
    for (int round = 0; round < 3; ++round) {
        for (int16_t extended : {int16_t{0}, int16_t{1}}) {
            const auto start = Clock::now();
            const int16_t result = djPlayListLoad(player, listPath.c_str(), extended);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            int32_t code = 0;
            std::printf("round %d, %d items, extended info %d: %.3f s (%.2f ms per item), result %d, item 1 \"%s\" %s\n",
                        round + 1, djPlayListGetCount(player), extended, seconds, seconds * 1000.0 / kItems, result,
                        djPlayListGetItemStringOld(player, 1, 10, &code), djPlayListGetItemString(player, 1, 2, &code));
        }
    }
    djExit();
    fs::remove_all(dir);
    return 0;
}

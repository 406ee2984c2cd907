// How fast a CD track streams out of an image, with straight and error-correcting reads. The
// engine starts playback after 200000 bytes and needs at least 176400 bytes per second, so both
// figures are reported as multiples of real time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include <cdio/cdio.h>

#include "cd_image.h"
#include "cdio_disc.h"
#include "fixtures.h"
#include "track_source.h"
#include "virtual_drive.h"

namespace {

using velmor::platform::cd::Disc;
using velmor::platform::cd::SectorReading;
using velmor::platform::cd::StreamClaim;
using velmor::platform::cd::TrackSource;

constexpr uint32_t kTrackSectors = 75 * 30;  // 30 s
constexpr int64_t kChunkFrames = 5000;        // 20000 bytes, the engine's transfer block

const std::filesystem::path &imagePath() {
    static velmor::test::TempDir dir;
    static const std::filesystem::path path = [] {
        velmor::test::ImageDisc disc;
        disc.tracks = {velmor::test::tone(440, kTrackSectors)};
        return velmor::test::writeCueImage(dir.path(), "bench", disc);
    }();
    return path;
}

void streamTrack(benchmark::State &state, SectorReading reading) {
    // Images are read straight; the error-correcting reader needs libcdio's handle.
    const std::shared_ptr<Disc> disc =
        reading == SectorReading::Direct
            ? velmor::platform::cd::openImage(imagePath())
            : velmor::platform::cd::openCdioDisc(cdio_open_cue(imagePath().c_str()), reading);
    if (!disc) {
        state.SkipWithError("image did not open");
        return;
    }
    std::vector<float> block(kChunkFrames * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        TrackSource source(disc, disc->toc().tracks[0], StreamClaim());
        for (int64_t got; (got = source.read(block.data(), kChunkFrames)) > 0;) frames += got;
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(frames * 4);
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}

void BM_StreamStraight(benchmark::State &state) { streamTrack(state, SectorReading::Direct); }
void BM_StreamErrorCorrecting(benchmark::State &state) { streamTrack(state, SectorReading::ErrorCorrecting); }

BENCHMARK(BM_StreamStraight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamErrorCorrecting)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

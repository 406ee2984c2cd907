// Speed of the fx library on one core.
//   Stretch: 44.1 kHz stereo at tempo -40 % and pitch +3 semitones; the counters give seconds
//   of sound per second of work, of the source and of the (longer) output. Target: 50 x.
//   BPM: detection over a 30 s stretch, by the detector alone and through
//   BASS_FX_BPM_DecodeGet on a decoding stream of a 16-bit WAV file. Target: under 0.3 s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>

#include "bpm_detector.h"
#include "fixtures.h"
#include "tempo_processor.h"

#if BENCH_FX_WITH_CORE
#include "velmor/platform.h"
#endif

namespace {

using namespace velmor::platform::fx;

constexpr int kRate = 44100;

// Music-like material: a chord over a beat, with a little noise.
velmor::test::Audio material(double seconds) {
    velmor::test::Audio a = velmor::test::clicks(124.0, seconds, kRate, 2);
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (int64_t f = 0; f < a.frames(); ++f) {
        const double t = static_cast<double>(f) / kRate;
        const float chord = static_cast<float>(0.15 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277.2 * t) +
                                                      std::sin(2 * M_PI * 329.6 * t)));
        a.samples[static_cast<size_t>(2 * f)] += chord + noise(random);
        a.samples[static_cast<size_t>(2 * f + 1)] += chord + noise(random);
    }
    return a;
}

class LoopReader : public FrameReader {
public:
    explicit LoopReader(const velmor::test::Audio &audio) : audio_(audio) {}
    int64_t read(float *out, int64_t frames) override {
        const int64_t n = std::min(frames, audio_.frames() - position_);
        std::memcpy(out, audio_.samples.data() + position_ * 2, static_cast<size_t>(n * 2) * sizeof(float));
        position_ += n;
        return n;
    }

private:
    const velmor::test::Audio &audio_;
    int64_t position_ = 0;
};

void BM_Stretch(benchmark::State &state) {
    const velmor::test::Audio source = material(10.0);
    std::vector<float> block(1024 * 2);
    double outputFrames = 0;
    for (auto _ : state) {
        LoopReader reader(source);
        TempoControls controls(kRate);
        controls.apply(-40.0f, kKeepRate, 3.0f);
        TempoProcessor processor(reader, kRate, 2, controls);
        for (int64_t got; (got = processor.read(block.data(), 1024)) > 0;) outputFrames += static_cast<double>(got);
        benchmark::DoNotOptimize(block.data());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["source_x_realtime"] = benchmark::Counter(iterations * source.seconds(), benchmark::Counter::kIsRate);
    state.counters["output_x_realtime"] = benchmark::Counter(outputFrames / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Stretch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BpmDetector30s(benchmark::State &state) {
    const velmor::test::Audio source = material(30.0);
    for (auto _ : state) {
        BpmDetector detector(kRate, 2);
        for (int64_t at = 0; at < source.frames(); at += 8192)
            detector.add(source.samples.data() + at * 2, std::min<int64_t>(8192, source.frames() - at));
        benchmark::DoNotOptimize(detector.detect({}));
    }
}
BENCHMARK(BM_BpmDetector30s)->Unit(benchmark::kMillisecond)->UseRealTime();

#if BENCH_FX_WITH_CORE
void BM_BpmDecodeGet30s(benchmark::State &state) {
    velmor::test::TempDir dir;
    const auto path = dir / "beat.wav";
    velmor::test::writeAudio(path, material(40.0), velmor::test::FileFormat::Wav16);
    const VpHandle stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, VP_STREAM_DECODE);
    if (!stream) {
        state.SkipWithError("the core could not open the WAV file");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(BASS_FX_BPM_DecodeGet(stream, 10.0, 40.0, 0, 3, nullptr));
    BASS_FX_BPM_Free(stream);
    BASS_StreamFree(stream);
}
BENCHMARK(BM_BpmDecodeGet30s)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();

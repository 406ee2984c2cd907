// Cost of a channel's effects: all nine effect types plus 50 equalizer bands on one stereo
// channel, processed offline as the decoder thread does (blocks of 2048 frames).
// Target: 16 such channels under 25 % of one core, i.e. one channel under 1.56 % (15.6 ms of
// processing per second of audio).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "effect_chain.h"
#include "process_time.h"

namespace {

using namespace velmor::platform::dsp;

constexpr uint32_t kRate = 44100, kChannels = 2, kBlock = 2048, kBands = 50;

// Processes a tone through `chain` and reports the cost per second of audio.
void run(benchmark::State &state, EffectChain &chain) {
    std::vector<float> block(kBlock * kChannels);
    uint64_t position = 0;
    double seconds = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kBlock; ++i, ++position)
            block[2 * i] = block[2 * i + 1] = 0.3f * std::sin(2.0f * 3.14159265f * 440.0f * position / kRate);
        // CPU time of this thread: a busy machine's waiting is not counted as cost.
        const double start = velmor::bench::threadCpuSeconds();
        chain.process(block.data(), kBlock);
        seconds += velmor::bench::threadCpuSeconds() - start;
        benchmark::DoNotOptimize(block.data());
    }
    const double audioSeconds = static_cast<double>(position) / kRate;
    state.counters["ms_per_audio_second"] = 1000.0 * seconds / audioSeconds;
    state.counters["core_pct_16_channels"] = 16 * 100.0 * seconds / audioSeconds;
}

void BM_NineEffectsAndFiftyBands(benchmark::State &state) {
    EffectChain chain;
    uint32_t handle = 1;
    for (uint32_t type = 0; type < kEffectTypes; ++type) chain.attach(handle++, type, 0, makeEffect(type, kRate, kChannels));
    for (uint32_t band = 0; band < kBands; ++band) {
        const uint32_t fx = handle++;
        chain.attach(fx, kParamEq, 0, makeEffect(kParamEq, kRate, kChannels));
        const ParamEqParams params{80.0f * std::pow(1.1f, static_cast<float>(band)), 12.0f, band % 2 ? 6.0f : -6.0f};
        bool accepted = false;
        chain.setParameters(fx, &params, &accepted);
    }
    run(state, chain);
    state.counters["target_core_pct_16_channels"] = 25;
}
BENCHMARK(BM_NineEffectsAndFiftyBands)->Unit(benchmark::kMicrosecond);

// Each type alone (by its number), to see where the cost goes.
void BM_OneEffect(benchmark::State &state) {
    EffectChain chain;
    const auto type = static_cast<uint32_t>(state.range(0));
    chain.attach(1, type, 0, makeEffect(type, kRate, kChannels));
    run(state, chain);
}
BENCHMARK(BM_OneEffect)->DenseRange(0, kEffectTypes - 1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

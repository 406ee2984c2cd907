// Mixer cost per playing channel on one device (target: 32 channels under 5 % of one core),
// and the cost of BASS_ChannelGetData with FFT data.
//
// The mixer runs on the "null" virtual output, which renders in real time like a sound card;
// BASS_GetCPU reports the share of one core its callback took.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "velmor/platform.h"
#include "velmor/source.h"

namespace {

// An endless tone: the decoder thread makes it, the mixer only reads its ring.
class Tone : public velmor::platform::Source {
public:
    explicit Tone(double hz) : hz_(hz) {}
    uint32_t sampleRate() const override { return 44100; }
    uint32_t channelCount() const override { return 2; }
    uint32_t channelType() const override { return VP_CTYPE_STREAM; }
    int64_t read(float *out, int64_t frames) override {
        for (int64_t i = 0; i < frames; ++i, ++position_) {
            const float v = static_cast<float>(0.05 * std::sin(2 * M_PI * hz_ * position_ / 44100.0));
            out[2 * i] = out[2 * i + 1] = v;
        }
        return frames;
    }
    bool seek(uint64_t frame) override {
        position_ = static_cast<int64_t>(frame);
        return true;
    }
    int64_t lengthFrames() const override { return -1; }

private:
    double hz_;
    int64_t position_ = 0;
};

constexpr int kNullDevice = 1;

class Device {
public:
    Device() {
        setenv("VELMOR_VIRTUAL_OUTPUTS", "null", 1);
        ok_ = BASS_Init(kNullDevice, 44100, 0, nullptr, nullptr);
    }
    ~Device() {
        if (ok_) BASS_Free();
    }
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

std::vector<VpHandle> playTones(int count) {
    std::vector<VpHandle> tones;
    for (int i = 0; i < count; ++i) {
        const VpHandle h = velmor::platform::createChannel(std::make_unique<Tone>(200.0 + 7 * i), 0);
        BASS_ChannelSetAttributes(h, -1, -1, (i % 21) * 10 - 100);  // pans exercise both gains
        BASS_ChannelPlay(h, 0);
        tones.push_back(h);
    }
    return tones;
}

// One iteration is one second of real-time mixing; the counter is the mixer's share of a core.
void BM_MixerCpu(benchmark::State &state) {
    Device device;
    if (!device.ok()) {
        state.SkipWithError("no null output");
        return;
    }
    const auto tones = playTones(static_cast<int>(state.range(0)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    double total = 0;
    BASS_GetCPU();
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        total += BASS_GetCPU();
    }
    state.counters["cpu_percent"] = total / static_cast<double>(state.iterations());
    state.counters["cpu_percent_per_channel"] = total / static_cast<double>(state.iterations()) / state.range(0);
    for (VpHandle h : tones) BASS_StreamFree(h);
}
BENCHMARK(BM_MixerCpu)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_GetDataFft2048(benchmark::State &state) {
    Device device;
    const auto tones = playTones(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<float> bins(1024);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BASS_ChannelGetData(tones[0], bins.data(), VP_DATA_FFT2048));
        benchmark::ClobberMemory();
    }
    BASS_StreamFree(tones[0]);
}
BENCHMARK(BM_GetDataFft2048)->Unit(benchmark::kMicrosecond);

void BM_GetDataSamples(benchmark::State &state) {
    Device device;
    const auto tones = playTones(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<int16_t> pcm(1024);
    for (auto _ : state) benchmark::DoNotOptimize(BASS_ChannelGetData(tones[0], pcm.data(), 2048));
    BASS_StreamFree(tones[0]);
}
BENCHMARK(BM_GetDataSamples)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Shared pieces of the platform core tests: a synthetic source, a virtual WAV output and a
// device session that renders through it.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "fixtures.h"
#include "signal.h"
#include "velmor/platform.h"
#include "velmor/source.h"

namespace velmor::test {

// A tone (or a constant level when hz is 0) of `frames` frames (-1: endless).
class ToneSource : public platform::Source {
public:
    ToneSource(double hz, int64_t frames, uint32_t rate = 44100, uint32_t channels = 2, double amplitude = 0.5)
        : hz_(hz), frames_(frames), rate_(rate), channels_(channels), amplitude_(amplitude) {}

    uint32_t sampleRate() const override { return rate_; }
    uint32_t channelCount() const override { return channels_; }
    uint32_t channelType() const override { return VP_CTYPE_STREAM; }
    int64_t read(float *out, int64_t frames) override;
    bool seek(uint64_t frame) override;
    int64_t lengthFrames() const override { return frames_; }

private:
    double hz_;
    int64_t frames_;
    uint32_t rate_, channels_;
    double amplitude_;
    int64_t position_ = 0;
};

// Makes a playing-capable channel over a ToneSource on the current device.
VpHandle makeTone(double hz, double seconds, uint32_t flags = 0, uint32_t rate = 44100, uint32_t channels = 2,
                  double amplitude = 0.5);

// The virtual outputs every test process gets: device 1 writes a WAV file, device 2 discards.
std::filesystem::path virtualWavPath();
constexpr int kWavDevice = 1;
constexpr int kNullDevice = 2;

// BASS_Init on construction, BASS_Free on finish()/destruction; `audio()` reads what was played.
class DeviceSession {
public:
    explicit DeviceSession(int device = kWavDevice, uint32_t flags = 0);
    ~DeviceSession();
    bool ok() const { return ok_; }
    // Frees the device (closing the WAV file) and returns what it played.
    Audio finish();

private:
    bool ok_ = false;
    bool open_ = false;
};

// Counts sync calls and remembers the last one.
struct SyncCounter {
    std::atomic<int> calls{0};
    std::atomic<uint32_t> lastChannel{0};
    static void proc(VpHandle sync, VpHandle channel, uint32_t data, void *user);
};

// Plays until the channel stops (or `timeout` passes); true when it stopped.
bool playToEnd(VpHandle channel, std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace velmor::test

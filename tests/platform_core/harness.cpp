/*
 * Implements the core test harness: a tone source and a channel over it, a test environment that
 * points the virtual outputs at a WAV file in a private temporary folder, and a device session
 * that opens a device and later reads back what was written to that WAV. Because the environment
 * is registered during static initialisation, the variable is set before any test opens a device.
 */
#include "harness.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace velmor::test {

// When the length is finite the request is clamped to what is left. Each value is computed from
// the absolute frame index, so a seek continues the same waveform, and hz 0 gives a constant
// `amplitude_`.
int64_t ToneSource::read(float *out, int64_t frames) {
    if (frames_ >= 0) frames = std::min(frames, frames_ - position_);
    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(position_ + i) / rate_;
        const float v = static_cast<float>(hz_ > 0 ? amplitude_ * std::sin(2.0 * M_PI * hz_ * t) : amplitude_);
        for (uint32_t c = 0; c < channels_; ++c) out[i * channels_ + c] = v;
    }
    position_ += frames;
    return frames;
}

bool ToneSource::seek(uint64_t frame) {
    if (frames_ >= 0 && frame > static_cast<uint64_t>(frames_)) return false;
    position_ = static_cast<int64_t>(frame);
    return true;
}

VpHandle makeTone(double hz, double seconds, uint32_t flags, uint32_t rate, uint32_t channels, double amplitude) {
    // A negative duration becomes -1 (endless); otherwise it is rounded, so 0.2 s at 44100 Hz is
    // 8820 frames.
    const int64_t frames = seconds < 0 ? -1 : static_cast<int64_t>(std::llround(seconds * rate));
    return platform::createChannel(std::make_unique<ToneSource>(hz, frames, rate, channels, amplitude), flags);
}

namespace {

// One private folder per test process, holding the virtual output's WAV file.
class VirtualOutputs : public ::testing::Environment {
public:
    VirtualOutputs() {
        const std::string value = "wav:" + (dir_.path() / "out.wav").string() + ";null";
        setenv("VELMOR_VIRTUAL_OUTPUTS", value.c_str(), 1);
        path_ = dir_.path() / "out.wav";
    }
    static std::filesystem::path path_;

private:
    TempDir dir_;
};
// Static so virtualWavPath can reach it without the environment object.
std::filesystem::path VirtualOutputs::path_;

[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new VirtualOutputs);

}  // namespace

std::filesystem::path virtualWavPath() { return VirtualOutputs::path_; }

// `ok_` keeps whether BASS_Init succeeded; `open_` keeps whether a BASS_Free is still owed, so
// finish() and the destructor never both free.
DeviceSession::DeviceSession(int device, uint32_t flags) {
    ok_ = BASS_Init(device, 44100, flags, nullptr, nullptr) != 0;
    open_ = ok_;
}

DeviceSession::~DeviceSession() {
    if (open_) BASS_Free();
}

// The device is freed before reading so the WAV file is closed and complete.
Audio DeviceSession::finish() {
    if (open_) BASS_Free();
    open_ = false;
    return readAudio(virtualWavPath());
}

// `user` must point to a SyncCounter; its counters are atomic so the test thread can read them
// while this callback updates them.
void SyncCounter::proc(VpHandle, VpHandle channel, uint32_t, void *user) {
    auto *self = static_cast<SyncCounter *>(user);
    self->lastChannel = channel;
    ++self->calls;
}

// Fails at once if playback cannot start; otherwise reports whether the channel stopped within
// `timeout`.
bool playToEnd(VpHandle channel, std::chrono::milliseconds timeout) {
    if (!BASS_ChannelPlay(channel, 0)) return false;
    return waitUntil([channel] { return BASS_ChannelIsActive(channel) == VP_ACTIVE_STOPPED; }, timeout);
}

}  // namespace velmor::test

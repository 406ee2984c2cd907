/*
 * Runs one recording. On its own thread, run() reads 10 ms blocks, pushes every frame into the
 * history and, when a callback is set, passes the block on as 16-bit PCM. level() reads peaks from
 * that history on any thread, and stop() ends the loop before releasing the stream.
 */
#include "recording/recording.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmor::platform {

namespace {
// A block of 10 ms: levels follow the sound closely and a stop waits at most that long.
uint32_t blockFrames(uint32_t rate) { return std::max<uint32_t>(1, rate / 100); }

// Clamps at full scale, so a peak of 1.0 or more gives 32768 and a peak of 0.5 gives 16384.
uint32_t toLevel(float peak) { return static_cast<uint32_t>(std::lround(std::min(peak, 1.0f) * 32768.0f)); }
}  // namespace

Recording::Recording(VpHandle handle, int device, std::unique_ptr<CaptureStream> stream,
                     const RecordingFormat &format)
    : handle_(handle), device_(device), format_(format), stream_(std::move(stream)), history_(format.channels) {
    // Started in the constructor body, after every member run() uses has been set up.
    thread_ = std::thread([this] { run(); });
}

Recording::~Recording() { stop(); }

void Recording::stop() {
    std::lock_guard lock(stopMutex_);
    quit_.store(true);
    // quit_ is only checked between blocks, so the join waits for the read in progress. The stream
    // is released after the join because the thread uses it until then.
    if (thread_.joinable()) thread_.join();
    stream_.reset();
    ended_.store(true);
}

uint32_t Recording::level() const {
    const uint32_t chans = format_.channels;
    // Covers 20 ms of frames, for example 882 at 44100 Hz. For mono, chans - 1 is 0, so both sides
    // show the one channel.
    const uint32_t window = std::max(1u, format_.rate / 50);
    std::vector<float> frames(static_cast<size_t>(window) * chans);
    history_.latest(frames.data(), window);
    float left = 0, right = 0;
    for (uint32_t i = 0; i < window; ++i) {
        const float *f = &frames[static_cast<size_t>(i) * chans];
        left = std::max(left, std::fabs(f[0]));
        right = std::max(right, std::fabs(f[chans - 1]));
    }
    return toLevel(left) | toLevel(right) << 16;
}

void Recording::run() {
    const uint32_t frames = blockFrames(format_.rate);
    std::vector<float> block(static_cast<size_t>(frames) * format_.channels);
    while (!quit_.load()) {
        if (stream_->read(block.data(), frames) != VP_OK) break;
        for (uint32_t i = 0; i < frames; ++i) history_.push(&block[static_cast<size_t>(i) * format_.channels]);
        history_.publish();
        // A zero from the callback ends the recording the same way a device failure does.
        if (format_.proc && !deliver(block.data(), frames)) break;
    }
    ended_.store(true);
}

bool Recording::deliver(const float *frames, uint32_t count) {
    const size_t samples = static_cast<size_t>(count) * format_.channels;
    std::vector<int16_t> pcm(samples);
    for (size_t i = 0; i < samples; ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(frames[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
    // The callback's length is given in bytes, two per sample.
    return format_.proc(handle_, pcm.data(), static_cast<uint32_t>(samples * sizeof(int16_t)), format_.user) != 0;
}

}  // namespace velmor::platform

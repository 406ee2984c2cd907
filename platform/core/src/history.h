// The most recent frames a channel sent to its device (after volume and pan, in the channel's
// own layout), for levels, sample data and FFT.
// Written by the mixer only; read by any thread. Values are relaxed atomics, so a reader that
// races the writer sees a mix of old and new frames, never torn values.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

namespace velmor::platform {

class History {
public:
    static constexpr uint32_t kFrames = 8192;  // a power of two, more than one FFT window

    explicit History(uint32_t channels)
        : channels_(channels), data_(std::make_unique<std::atomic<float>[]>(kFrames * channels)) {
        clear();
    }

    // Mixer.
    void push(const float *frame) noexcept {
        std::atomic<float> *slot = &data_[(local_ & (kFrames - 1)) * channels_];
        for (uint32_t c = 0; c < channels_; ++c) slot[c].store(frame[c], std::memory_order_relaxed);
        ++local_;
    }
    void publish() noexcept { written_.store(local_, std::memory_order_release); }

    // Any thread: the latest `frames` frames, oldest first, zeros before the first frame played.
    void latest(float *out, uint32_t frames) const noexcept {
        frames = std::min(frames, kFrames);
        const uint64_t end = written_.load(std::memory_order_acquire);
        for (uint32_t i = 0; i < frames; ++i) {
            const uint64_t back = frames - i;
            float *dst = out + static_cast<size_t>(i) * channels_;
            if (back > end) {
                std::fill(dst, dst + channels_, 0.0f);
                continue;
            }
            const std::atomic<float> *src = &data_[((end - back) & (kFrames - 1)) * channels_];
            for (uint32_t c = 0; c < channels_; ++c) dst[c] = src[c].load(std::memory_order_relaxed);
        }
    }

    // Only while the mixer does not run this channel.
    void clear() noexcept {
        for (uint32_t i = 0; i < kFrames * channels_; ++i) data_[i].store(0.0f, std::memory_order_relaxed);
        local_ = 0;
        written_.store(0, std::memory_order_release);
    }

private:
    uint32_t channels_;
    std::unique_ptr<std::atomic<float>[]> data_;
    uint64_t local_ = 0;  // mixer only
    std::atomic<uint64_t> written_{0};
};

}  // namespace velmor::platform

// Single-producer/single-consumer structures shared by a non-real-time thread and the mixer.
// Neither side blocks or allocates after construction.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace velmor::platform {

// Fixed-capacity queue of small records. Capacity is a power of two.
template <class T, size_t Capacity>
class SpscQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    // Producer. False when full (the record is dropped).
    bool push(const T &value) noexcept {
        const uint64_t w = write_.load(std::memory_order_relaxed);
        if (w - read_.load(std::memory_order_acquire) >= Capacity) return false;
        items_[w & (Capacity - 1)] = value;
        write_.store(w + 1, std::memory_order_release);
        return true;
    }
    bool full() const noexcept {
        return write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire) >= Capacity;
    }
    // Records pushed so far (producer) and taken so far (consumer): a record can be named by its
    // place in the whole sequence.
    uint64_t pushed() const noexcept { return write_.load(std::memory_order_relaxed); }
    uint64_t popped() const noexcept { return read_.load(std::memory_order_relaxed); }
    // Consumer.
    const T *front() const noexcept {
        const uint64_t r = read_.load(std::memory_order_relaxed);
        if (r == write_.load(std::memory_order_acquire)) return nullptr;
        return &items_[r & (Capacity - 1)];
    }
    void pop() noexcept { read_.store(read_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    // Only while neither side runs.
    void clear() noexcept { read_.store(write_.load()); }

private:
    std::array<T, Capacity> items_{};
    std::atomic<uint64_t> write_{0};
    std::atomic<uint64_t> read_{0};
};

// Interleaved float frames with absolute 64-bit indices, so a frame can be named by the index
// at which it was written.
class FrameRing {
public:
    FrameRing(uint32_t channels, uint64_t minFrames) : channels_(channels) {
        capacity_ = 1;
        while (capacity_ < minFrames) capacity_ <<= 1;
        data_ = std::make_unique<float[]>(capacity_ * channels_);
    }

    uint64_t capacity() const { return capacity_; }

    // Producer side.
    uint64_t writeIndex() const noexcept { return write_.load(std::memory_order_relaxed); }
    uint64_t space() const noexcept {
        return capacity_ - (write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
    }
    void write(const float *frames, uint64_t count) noexcept {
        uint64_t w = write_.load(std::memory_order_relaxed);
        for (uint64_t i = 0; i < count; ++i, ++w)
            std::memcpy(&data_[(w & (capacity_ - 1)) * channels_], frames + i * channels_, channels_ * sizeof(float));
        write_.store(w, std::memory_order_release);
    }

    // Consumer side.
    uint64_t readIndex() const noexcept { return read_.load(std::memory_order_relaxed); }
    uint64_t published() const noexcept { return write_.load(std::memory_order_acquire); }
    const float *frame(uint64_t index) const noexcept { return &data_[(index & (capacity_ - 1)) * channels_]; }
    void release(uint64_t newRead) noexcept { read_.store(newRead, std::memory_order_release); }

    // Only while neither side runs.
    void reset() noexcept {
        write_.store(0);
        read_.store(0);
    }
    // Drops what was written from `index` on. Only while neither side runs.
    void truncate(uint64_t index) noexcept {
        if (index >= read_.load() && index < write_.load()) write_.store(index);
    }

private:
    uint32_t channels_;
    uint64_t capacity_;
    std::unique_ptr<float[]> data_;
    std::atomic<uint64_t> write_{0};
    std::atomic<uint64_t> read_{0};
};

}  // namespace velmor::platform

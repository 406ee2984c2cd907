// The bytes of a URL stream between its download thread (the writer) and its decoder (the
// reader). A file of known, moderate size is kept whole, so that it can be sought once it is
// all here; anything else (live radio) keeps at most `capacity` unread bytes and lets the
// reader's bytes go.
//
// Thread contract: one writer and one reader thread; every member takes mutex_, waits included.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace velmor::platform {

class DownloadBuffer {
public:
    using Clock = std::chrono::steady_clock;

    explicit DownloadBuffer(size_t capacity) : capacity_(capacity) {}

    // Writer. Chooses whole-file keeping; called before the first write.
    void keepAll(bool keep);
    // Room for unread bytes (unbounded when the file is kept whole).
    size_t space() const;
    // Appends all of `data`; the writer checks space() first.
    void write(const uint8_t *data, size_t size);
    // The download has ended, with `error` VP_OK when it completed.
    void finish(int32_t error);

    // Reader: copies up to `size` unread bytes without waiting; 0 when none are here yet.
    size_t read(uint8_t *out, size_t size);
    // Copies up to `size` unread bytes without taking them.
    size_t peek(uint8_t *out, size_t size) const;
    // Moves the reader to `offset` (whole files only, within what has arrived).
    bool seek(uint64_t offset);
    // Waits until `bytes` unread bytes are here, the download has ended, `deadline` passes or
    // `cancel` is set (wake() makes a waiter look at it). True when the bytes are here.
    bool waitFor(uint64_t bytes, Clock::time_point deadline, const std::atomic<bool> &cancel);
    void wake();

    uint64_t unread() const;
    uint64_t received() const;
    bool finished() const;
    // Finished and every byte read.
    bool drained() const;
    int32_t error() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    const size_t capacity_;
    bool keepAll_ = false;
    std::vector<uint8_t> bytes_;  // the stream from offset base_
    uint64_t base_ = 0;
    uint64_t cursor_ = 0;         // the reader's offset in the stream
    bool finished_ = false;
    int32_t error_ = 0;
};

}  // namespace velmor::platform

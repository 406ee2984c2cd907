/*
 * Holds downloaded bytes between the thread that writes them and the reader, all under one mutex
 * with a condition variable for waiters. Positions are absolute stream offsets: base_ is the
 * offset of the first byte kept and cursor_ is the read position. In keep-all mode nothing is
 * dropped, so seek can revisit any received byte. Otherwise bytes already read are dropped as
 * writes arrive. write, finish and wake wake every waiter in waitFor.
 */
#include "download_buffer.h"

#include <algorithm>
#include <cstring>

namespace velmor::platform {

void DownloadBuffer::keepAll(bool keep) {
    std::lock_guard lock(mutex_);
    keepAll_ = keep;
}

size_t DownloadBuffer::space() const {
    std::lock_guard lock(mutex_);
    if (keepAll_) return SIZE_MAX;
    const uint64_t unread = base_ + bytes_.size() - cursor_;
    // Example: with capacity 1000 and 300 unread, 700 is free. Once unread reaches the capacity
    // the result is 0. write itself never refuses data.
    return unread >= capacity_ ? 0 : capacity_ - static_cast<size_t>(unread);
}

void DownloadBuffer::write(const uint8_t *data, size_t size) {
    {
        std::lock_guard lock(mutex_);
        // Live streams drop what has been read once it is half the capacity, so the vector
        // stays near its capacity and the move happens rarely.
        const auto consumed = static_cast<size_t>(cursor_ - base_);
        // Example: with capacity 1000 and 600 read, 600 > 500, so those 600 bytes are erased and
        // base_ moves up to cursor_.
        if (!keepAll_ && consumed > capacity_ / 2) {
            bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(consumed));
            base_ = cursor_;
        }
        bytes_.insert(bytes_.end(), data, data + size);
    }
    // Waiters are notified after the lock is released.
    changed_.notify_all();
}

void DownloadBuffer::finish(int32_t error) {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        error_ = error;
    }
    changed_.notify_all();
}

size_t DownloadBuffer::peek(uint8_t *out, size_t size) const {
    std::lock_guard lock(mutex_);
    const uint64_t available = base_ + bytes_.size() - cursor_;
    const auto count = static_cast<size_t>(std::min<uint64_t>(available, size));
    // Copies from the read position without moving it.
    if (count) std::memcpy(out, bytes_.data() + (cursor_ - base_), count);
    return count;
}

size_t DownloadBuffer::read(uint8_t *out, size_t size) {
    const size_t count = peek(out, size);
    std::lock_guard lock(mutex_);
    // The cursor advances by exactly what peek copied.
    cursor_ += count;
    return count;
}

bool DownloadBuffer::seek(uint64_t offset) {
    std::lock_guard lock(mutex_);
    // Seeking works only in keep-all mode, and only to an offset from base_ to the end of the
    // received bytes. The end itself is allowed.
    if (!keepAll_ || offset < base_ || offset > base_ + bytes_.size()) return false;
    cursor_ = offset;
    return true;
}

bool DownloadBuffer::waitFor(uint64_t bytes, Clock::time_point deadline, const std::atomic<bool> &cancel) {
    std::unique_lock lock(mutex_);
    // The wait ends early on finish or cancel. Only the return value says whether `bytes` are
    // actually unread.
    changed_.wait_until(lock, deadline, [&] {
        return base_ + bytes_.size() - cursor_ >= bytes || finished_ || cancel.load();
    });
    return base_ + bytes_.size() - cursor_ >= bytes;
}

void DownloadBuffer::wake() {
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

uint64_t DownloadBuffer::unread() const {
    std::lock_guard lock(mutex_);
    return base_ + bytes_.size() - cursor_;
}

uint64_t DownloadBuffer::received() const {
    std::lock_guard lock(mutex_);
    return base_ + bytes_.size();
}

bool DownloadBuffer::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool DownloadBuffer::drained() const {
    std::lock_guard lock(mutex_);
    // True only when the download has finished and every received byte has been read.
    return finished_ && cursor_ == base_ + bytes_.size();
}

int32_t DownloadBuffer::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace velmor::platform

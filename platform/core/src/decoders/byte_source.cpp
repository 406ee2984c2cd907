/*
 * Presents either a memory image or a byte range of a regular file as one stream of size_ bytes,
 * counted from zero. open validates the input and fixes the range. readAt is positional and
 * ignores the stream position. read advances position_, and for files it serves small requests
 * from a 64 KiB read-ahead window, refilled through readAt whenever a request falls outside it.
 * seek only moves position_, and read clamps to the range afterwards.
 */
#include "byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmor::platform {

std::unique_ptr<ByteSource> ByteSource::open(const Input &input, int32_t *error) {
    std::unique_ptr<ByteSource> source(new ByteSource());
    if (input.inMemory) {
        if (input.length == 0) {
            *error = VP_ERROR_FILEFORM;  // nothing to recognise
            return nullptr;
        }
        if (!input.memory) {
            *error = VP_ERROR_FILEOPEN;
            return nullptr;
        }
        // A memory image has no size of its own: `length` bytes from `offset` are the stream.
        source->memory_ = static_cast<const uint8_t *>(input.memory) + input.offset;
        source->size_ = input.length;
    } else {
        // Non-blocking, so that a FIFO fails at once instead of waiting for a writer; regular
        // files ignore the flag.
        source->fd_ = ::open(input.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat info {};
        // Rejects anything that is not a regular file, such as a FIFO or a directory, as well as
        // failed opens.
        if (source->fd_ < 0 || ::fstat(source->fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            *error = VP_ERROR_FILEOPEN;
            return nullptr;
        }
        const auto fileSize = static_cast<uint64_t>(info.st_size);
        // An offset equal to the file size passes here, but it gives size_ 0 and so fails below
        // with VP_ERROR_FILEFORM.
        if (input.offset > fileSize) {
            *error = VP_ERROR_FILEOPEN;
            return nullptr;
        }
        source->start_ = input.offset;
        const uint64_t available = fileSize - input.offset;
        // A length of 0 means up to the end of the file, and a longer length is clamped. With a
        // 1000-byte file and offset 200, a length of 0 or of 5000 both give 800.
        source->size_ = input.length ? std::min(input.length, available) : available;
    }
    if (source->size_ == 0) {
        *error = VP_ERROR_FILEFORM;
        return nullptr;
    }
    return source;
}

ByteSource::~ByteSource() {
    if (fd_ >= 0) ::close(fd_);
}

bool ByteSource::readAt(uint64_t position, void *out, size_t bytes) const {
    // Written as bytes > size_ - position so that position + bytes cannot overflow.
    if (position > size_ || bytes > size_ - position) return false;
    if (memory_) {
        std::memcpy(out, memory_ + position, bytes);
        return true;
    }
    auto *dst = static_cast<uint8_t *>(out);
    size_t done = 0;
    while (done < bytes) {
        const ssize_t got = ::pread(fd_, dst + done, bytes - done, static_cast<off_t>(start_ + position + done));
        if (got < 0 && errno == EINTR) continue;
        // A return of 0 means the file ended before the expected bytes were read, so the read
        // fails.
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

int64_t ByteSource::read(void *out, size_t bytes) {
    // position_ may lie past size_ after a seek, in which case left is 0 and read returns 0.
    const uint64_t left = size_ - std::min(position_, size_);
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(bytes, left));
    if (wanted == 0) return 0;
    // On failure -1 is returned and position_ is not advanced.
    if (!(memory_ ? readAt(position_, out, wanted) : readFileBuffered(out, wanted))) return -1;
    position_ += wanted;
    return static_cast<int64_t>(wanted);
}

bool ByteSource::readFileBuffered(void *out, size_t bytes) {
    constexpr size_t kReadAhead = 64 * 1024;
    if (bytes >= kReadAhead) return readAt(position_, out, bytes);
    const uint64_t end = readAheadStart_ + readAhead_.size();
    // The buffer is refilled unless the whole request lies inside the current window. With
    // position 70000, 100 bytes and size_ 100000, the new window covers 70000 to 100000.
    if (position_ < readAheadStart_ || position_ + bytes > end) {
        const size_t fill = static_cast<size_t>(std::min<uint64_t>(kReadAhead, size_ - position_));
        readAhead_.resize(fill);
        if (!readAt(position_, readAhead_.data(), fill)) {
            // Clearing the buffer makes the window empty, so the next call refills it.
            readAhead_.clear();
            return false;
        }
        readAheadStart_ = position_;
    }
    std::memcpy(out, readAhead_.data() + (position_ - readAheadStart_), bytes);
    return true;
}

int64_t ByteSource::seek(int64_t offset, int whence) {
    int64_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<int64_t>(position_); break;
    case SEEK_END: base = static_cast<int64_t>(size_); break;
    default: return -1;
    }
    const int64_t target = base + offset;
    // Negative targets are rejected and leave position_ unchanged, while targets beyond size_ are
    // allowed.
    if (target < 0) return -1;
    position_ = static_cast<uint64_t>(target);
    return target;
}

}  // namespace velmor::platform

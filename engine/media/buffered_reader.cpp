#include "buffered_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor::media {

namespace {
constexpr size_t kBufferSize = 256 * 1024;
}

BufferedReader::~BufferedReader() { close(); }

bool BufferedReader::open(const std::string &path) {
    close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Directories and devices are no sound files; a FIFO would block the caller.
        close();
        return false;
    }
    size_ = st.st_size;
    buffer_.resize(kBufferSize);
    filled_ = cursor_ = 0;
    bufferStart_ = 0;
    return true;
}

void BufferedReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    filled_ = cursor_ = 0;
    bufferStart_ = 0;
}

BufferedReader::Status BufferedReader::refill() {
    bufferStart_ += static_cast<int64_t>(filled_);
    filled_ = cursor_ = 0;
    if (bufferStart_ >= size_) return Status::End;
    for (;;) {
        const ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), bufferStart_);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Status::Error;
        if (got == 0) return Status::End;
        filled_ = static_cast<size_t>(got);
        return Status::Ok;
    }
}

BufferedReader::Status BufferedReader::read(uint8_t *out, size_t count) {
    if (fd_ < 0) return Status::Error;
    while (count > 0) {
        if (cursor_ == filled_) {
            const Status s = refill();
            if (s != Status::Ok) return s;
        }
        size_t n = filled_ - cursor_;
        if (n > count) n = count;
        for (size_t i = 0; i < n; ++i) out[i] = buffer_[cursor_ + i];
        cursor_ += n;
        out += n;
        count -= n;
    }
    return Status::Ok;
}

BufferedReader::Status BufferedReader::readByte(uint8_t &out) {
    if (cursor_ < filled_) {
        out = buffer_[cursor_++];
        return Status::Ok;
    }
    return read(&out, 1);
}

void BufferedReader::skip(int64_t count) {
    if (count <= 0) return;
    const auto left = static_cast<int64_t>(filled_ - cursor_);
    if (count <= left) {
        cursor_ += static_cast<size_t>(count);
        return;
    }
    // Jump: the next read starts a fresh buffer at the new offset.
    bufferStart_ = position() + count;
    filled_ = cursor_ = 0;
}

}  // namespace velmor::media

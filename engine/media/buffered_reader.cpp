/*
 * Reads a file front to back through one 256 KiB buffer, so small reads and short skips use memory
 * and a file read happens only once a buffer is used up. bufferStart_ is the file offset of
 * buffer_[0], filled_ is the number of bytes loaded and cursor_ is the next unread byte, so
 * position() is their sum. read and readByte take bytes from the buffer and call refill only when
 * it is used up.
 */
#include "buffered_reader.h"


namespace velmor::media {

namespace {
constexpr size_t kBufferSize = 256 * 1024;
}

BufferedReader::~BufferedReader() { close(); }

bool BufferedReader::open(const std::string &path) {
    // Closing first lets an open reader be reopened with every offset reset.
    close();
    if (!file_.open(path)) return false;
    size_ = static_cast<int64_t>(file_.size());
    buffer_.resize(kBufferSize);
    filled_ = cursor_ = 0;
    bufferStart_ = 0;
    return true;
}

void BufferedReader::close() {
    file_.close();
    size_ = 0;
    filled_ = cursor_ = 0;
    bufferStart_ = 0;
}

BufferedReader::Status BufferedReader::refill() {
    // Called only with the buffer used up, so adding filled_ lands on the first byte not yet read;
    // with a size of 0 the first call reports End.
    bufferStart_ += static_cast<int64_t>(filled_);
    filled_ = cursor_ = 0;
    if (bufferStart_ >= size_) return Status::End;
    const int64_t got = file_.readSomeAt(static_cast<uint64_t>(bufferStart_), buffer_.data(), buffer_.size());
    if (got < 0) return Status::Error;
    if (got == 0) return Status::End;
    filled_ = static_cast<size_t>(got);
    return Status::Ok;
}

BufferedReader::Status BufferedReader::read(uint8_t *out, size_t count) {
    if (!file_.isOpen()) return Status::Error;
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
    // With filled_ at 0 the next refill adds nothing and loads from the new offset; past the end
    // it reports End.
    filled_ = cursor_ = 0;
}

}  // namespace velmor::media

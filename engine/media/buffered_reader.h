// Sequential reading of a file through a large buffer, with cheap forward skips.
// The MPEG analyzer reads a few bytes per frame and skips the frame body; doing that with one
// system call per read or skip would cost more than the analysis itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "file_access.h"

namespace velmor::media {

class BufferedReader {
public:
    enum class Status { Ok, End, Error };

    BufferedReader() = default;
    ~BufferedReader();
    BufferedReader(const BufferedReader &) = delete;
    BufferedReader &operator=(const BufferedReader &) = delete;

    // Opens the file read-only. False when it cannot be opened.
    bool open(const std::string &path);
    void close();
    // Size of the file in bytes; 0 when it could not be determined.
    int64_t size() const { return size_; }
    // Offset of the next byte read.
    int64_t position() const { return bufferStart_ + static_cast<int64_t>(cursor_); }

    // Reads exactly `count` bytes; End when the file ends first (the bytes are consumed).
    Status read(uint8_t *out, size_t count);
    Status readByte(uint8_t &out);
    // Moves forward by `count` bytes; past the end is allowed (the next read reports End).
    void skip(int64_t count);

private:
    Status refill();

    host::ReadOnlyFile file_;
    int64_t size_ = 0;
    std::vector<uint8_t> buffer_;
    size_t filled_ = 0;
    size_t cursor_ = 0;
    int64_t bufferStart_ = 0;  // file offset of buffer_[0]
};

}  // namespace velmor::media

// Random access to the encoded bytes of one stream: a window of a file or of a memory image.
//
// Every decoder library reads through one of these (through its own callback interface), so
// files and memory images take the same path and memory images are read where they lie.
// Thread contract: used by one thread at a time, like the Source that owns it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "decoders.h"

namespace velmor::platform {

class ByteSource {
public:
    // Opens the window `input` names. Null with `*error` set (VP_ERROR_FILEOPEN) when the file
    // cannot be opened or the window lies outside it; a window of no bytes is VP_ERROR_FILEFORM.
    static std::unique_ptr<ByteSource> open(const Input &input, int32_t *error);

    ~ByteSource();
    ByteSource(const ByteSource &) = delete;
    ByteSource &operator=(const ByteSource &) = delete;

    // Copies up to `bytes` from the current position; returns the count, 0 at the end, -1 on
    // an I/O error.
    int64_t read(void *out, size_t bytes);
    // Reads exactly `bytes` at `position` without moving the current position.
    bool readAt(uint64_t position, void *out, size_t bytes) const;
    // lseek semantics relative to the window; returns the new position or -1.
    int64_t seek(int64_t offset, int whence);
    int64_t tell() const { return static_cast<int64_t>(position_); }
    uint64_t size() const { return size_; }
    // The window's bytes when it lies in memory, else null.
    const uint8_t *memory() const { return memory_; }

private:
    ByteSource() = default;
    // Serves a sequential read of a file from readAhead_, refilling it as needed: decoders
    // ask for a few hundred bytes at a time, which would otherwise be a system call each.
    bool readFileBuffered(void *out, size_t bytes);

    const uint8_t *memory_ = nullptr;
    int fd_ = -1;
    uint64_t start_ = 0;  // offset of the window in the file
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    std::vector<uint8_t> readAhead_;  // file bytes [readAheadStart_, + readAhead_.size())
    uint64_t readAheadStart_ = 0;
};

}  // namespace velmor::platform

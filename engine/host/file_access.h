// Reading a regular file by offset: the engine's one way to the bytes of a file on disk.
//
// Only regular files open: directories and devices are no sound files, and a FIFO would block
// the caller. Reads by offset leave no shared file position, so one open file may be read from
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmor::host {

class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile() { close(); }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    // Opens `path` read-only; false (and closed) when it cannot be opened or is not a regular file.
    bool open(const std::string &path);
    void close();
    bool isOpen() const { return handle_ >= 0; }
    // The size when it was opened.
    uint64_t size() const { return size_; }

    // Reads at most `count` bytes at `offset`: the number read, 0 at the end, -1 on an error.
    int64_t readSomeAt(uint64_t offset, void *out, size_t count) const;
    // Reads exactly `count` bytes at `offset`; false when they are not all there.
    bool readAt(uint64_t offset, void *out, size_t count) const;

private:
    int handle_ = -1;
    uint64_t size_ = 0;
};

}  // namespace velmor::host

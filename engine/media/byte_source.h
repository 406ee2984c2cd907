// Random-access bytes of a file or of a memory image, read by offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velmor::media {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly `count` bytes at `offset`; false when they are not all there.
    virtual bool readAt(uint64_t offset, void *out, size_t count) const = 0;
};

// A regular file opened read-only; null when it cannot be opened or is not a regular file.
std::unique_ptr<ByteSource> openFileSource(const std::string &path);
// Bytes owned by the caller, which keeps them alive while the source lives.
std::unique_ptr<ByteSource> memorySource(const uint8_t *data, size_t size);

}  // namespace velmor::media

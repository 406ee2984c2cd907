/*
 * Gives ByteSource two implementations, a read-only file and a memory block owned by the caller.
 * Each checks that the whole range lies inside the size before reading, and the two factories hand
 * them out as ByteSource pointers.
 */
#include "byte_source.h"

#include <cstring>

#include "file_access.h"

namespace velmor::media {

namespace {

class FileSource final : public ByteSource {
public:
    bool open(const std::string &path) { return file_.open(path); }
    uint64_t size() const override { return file_.size(); }
    bool readAt(uint64_t offset, void *out, size_t count) const override {
        // Written as count > size - offset so offset + count cannot overflow: size 100, offset 90,
        // count 20 fails because 20 > 10.
        if (offset > size() || count > size() - offset) return false;
        return file_.readAt(offset, out, count);
    }

private:
    host::ReadOnlyFile file_;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint64_t size() const override { return size_; }
    bool readAt(uint64_t offset, void *out, size_t count) const override {
        if (offset > size_ || count > size_ - offset) return false;
        if (count) std::memcpy(out, data_ + offset, count);
        return true;
    }

private:
    // Not owned: the caller's block must outlive this source.
    const uint8_t *data_;
    size_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> openFileSource(const std::string &path) {
    auto source = std::make_unique<FileSource>();
    if (!source->open(path)) return nullptr;
    return source;
}

std::unique_ptr<ByteSource> memorySource(const uint8_t *data, size_t size) {
    return std::make_unique<MemorySource>(data, size);
}

}  // namespace velmor::media

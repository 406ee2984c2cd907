#include "byte_source.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor::media {

namespace {

class FileSource final : public ByteSource {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    uint64_t size() const override { return size_; }
    bool readAt(uint64_t offset, void *out, size_t count) const override {
        if (offset > size_ || count > size_ - offset) return false;
        auto *bytes = static_cast<uint8_t *>(out);
        size_t done = 0;
        while (done < count) {
            const ssize_t got = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_;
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
    const uint8_t *data_;
    size_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> openFileSource(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileSource>(fd, static_cast<uint64_t>(st.st_size));
}

std::unique_ptr<ByteSource> memorySource(const uint8_t *data, size_t size) {
    return std::make_unique<MemorySource>(data, size);
}

}  // namespace velmor::media

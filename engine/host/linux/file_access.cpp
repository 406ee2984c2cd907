/*
 * Wraps a descriptor opened read-only and non-blocking, which fstat must confirm is a regular
 * file. Reads go through pread, which takes the offset on each call.
 */
#include "file_access.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor::host {

bool ReadOnlyFile::open(const std::string &path) {
    close();
    // Non-blocking: a FIFO in the file's place would otherwise wait for a writer in open().
    handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle_ < 0) return false;
    struct stat st {};
    if (::fstat(handle_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return false;
    }
    // The size is taken only here; later growth or truncation does not change size() and shows
    // only in reads returning fewer bytes.
    size_ = static_cast<uint64_t>(st.st_size);
    return true;
}

void ReadOnlyFile::close() {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
    size_ = 0;
}

int64_t ReadOnlyFile::readSomeAt(uint64_t offset, void *out, size_t count) const {
    for (;;) {
        // Retries a read interrupted by a signal; other errors and short reads go back to the
        // caller.
        const ssize_t got = ::pread(handle_, out, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

bool ReadOnlyFile::readAt(uint64_t offset, void *out, size_t count) const {
    auto *bytes = static_cast<uint8_t *>(out);
    size_t done = 0;
    while (done < count) {
        const int64_t got = readSomeAt(offset + done, bytes + done, count - done);
        // A result of 0 means the end of the file, so a file shorter than offset plus count fails
        // instead of looping.
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace velmor::host

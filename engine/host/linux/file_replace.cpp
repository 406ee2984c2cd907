/*
 * Writes the new content through a PendingFile: create a temporary file beside the target, copy
 * the old file's permission bits, write every byte, then commit by renaming it over the target.
 */
#include "file_replace.h"

#include <unistd.h>

#include <cerrno>

#include "pending_file.h"

namespace velmor::host {

namespace {

bool writeAll(int fd, const std::string &content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

bool replaceFile(const std::string &path, const std::string &content) {
    PendingFile file;
    if (!file.create(path)) return false;  // the process's umask applies
    if (!file.keepTargetMode() || !writeAll(file.descriptor(), content)) return false;  // abandoned
    return file.commit();
}

}  // namespace velmor::host

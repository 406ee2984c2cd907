// A file written under a temporary name beside its target and renamed onto the target only
// once it is complete, so that a failed or cancelled write leaves nothing under the target's
// name (and an older file there stays untouched until the rename).
//
// The temporary name is created exclusively (never an existing file or a planted link). A
// target whose place holds something other than a regular file or a link (a folder, a FIFO, a
// device) is refused.
#pragma once

#include <string>

namespace velmor::host {

class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile() { abandon(); }
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    // Creates the temporary file beside `target` (mode 0666 less the umask); false when the
    // folder takes no new file or the target's place is refused.
    bool create(const std::string &target);
    // The open file's descriptor for writing, -1 when none is open.
    int descriptor() const { return fd_; }
    // Keeps the permissions of the file now at the target, if it is a regular file.
    bool keepTargetMode();
    // Flushes the data to the disk, closes the file and renames it onto the target; false (and
    // the temporary file removed) when any of that fails.
    bool commit();
    // Closes and removes the temporary file, if there is one.
    void abandon();

    const std::string &temporaryName() const { return temporary_; }

private:
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

}  // namespace velmor::host

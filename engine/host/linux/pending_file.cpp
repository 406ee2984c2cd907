/*
 * Makes a temporary file named after the target plus ".new-" and a random number, exclusively and
 * without following links. commit renames that file over the target, and abandon deletes it.
 * keepTargetMode and commit both need the descriptor that create opened. After commit or abandon
 * the object holds neither a descriptor nor a temporary name.
 */
#include "pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace velmor::host {

namespace {

// What is in the target's place may be replaced: nothing, a regular file or a link.
bool replaceable(const std::string &target) {
    struct stat present {};
    if (::lstat(target.c_str(), &present) != 0) return errno == ENOENT;
    return S_ISREG(present.st_mode) || S_ISLNK(present.st_mode);
}

}  // namespace

bool PendingFile::create(const std::string &target) {
    abandon();
    // A name ending in '/' is a folder path, not a file to replace.
    if (target.empty() || target.back() == '/' || !replaceable(target)) return false;
    std::random_device random;
    // Up to 16 random names are tried; only a clash (EEXIST) moves on to the next, and any other
    // open error ends the attempt at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = target + ".new-" + std::to_string(random());
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            target_ = target;
            temporary_ = std::move(name);
            fd_ = fd;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool PendingFile::keepTargetMode() {
    struct stat old {};
    if (fd_ < 0) return false;
    // When the target is missing or is a link, the temporary keeps its creation mode (0666 less
    // the umask), and that is not a failure.
    if (::lstat(target_.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return true;
    return ::fchmod(fd_, old.st_mode & 0777) == 0;
}

bool PendingFile::commit() {
    if (fd_ < 0) return false;
    // fsync runs before the rename so the content is on disk before the target's name points at
    // it; a close error also fails the commit.
    bool ok = ::fsync(fd_) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    ok = ok && std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary_.c_str());
    }
    temporary_.clear();
    return ok;
}

void PendingFile::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace velmor::host

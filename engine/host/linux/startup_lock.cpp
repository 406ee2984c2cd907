/*
 * Serialises start-up between processes of one user with an exclusive flock on a file in a private
 * folder. That folder is XDG_RUNTIME_DIR when it is absolute and private, otherwise a per-user
 * folder under the temporary folder. acquire blocks until the lock is free and holds it until
 * release unlocks and closes the file.
 */
#include "startup_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "temp_folder.h"

namespace velmor::engine {

namespace {

// A folder that exists, belongs to this user and is closed to everyone else.
bool isPrivateFolder(const std::string &path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return false;
    // lstat is used, so a link to a private folder does not pass, and every group and other
    // permission bit must be zero.
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

std::string fallbackFolder() {
    const std::string folder = temporaryFolder() + "/velmor-" + std::to_string(geteuid());
    // EEXIST is accepted only because isPrivateFolder then checks the existing folder; for
    // example, one left at 0755 or owned by another user is refused.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return isPrivateFolder(folder) ? folder : std::string{};
}

}  // namespace

std::string StartupLock::lockFilePath() {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime == '/' && isPrivateFolder(runtime) ? std::string(runtime) : fallbackFolder();
    return folder.empty() ? std::string{} : folder + "/KORVANE_MUTEX";
}

bool StartupLock::acquire() {
    release();
    const std::string path = lockFilePath();
    if (path.empty()) return false;
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return false;
    int result;
    // Retries a wait interrupted by a signal.
    do {
        result = flock(fd_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        release();
        return false;
    }
    return true;
}

void StartupLock::release() {
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        close(fd_);
        fd_ = -1;
    }
}

}  // namespace velmor::engine

#include "file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace velmor::host {

namespace {

bool writeAll(int fd, const std::string &content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return ::fsync(fd) == 0;
}

// A new file beside `path`, created exclusively (never an existing file or link); -1 on failure.
int createBeside(const std::string &path, mode_t mode, std::string *name) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        *name = path + ".new-" + std::to_string(random());
        const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool replaceFile(const std::string &path, const std::string &content) {
    struct stat old {};
    const bool exists = ::lstat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) return false;
    std::string temporary;
    const int fd = createBeside(path, 0666, &temporary);  // the process's umask applies
    if (fd < 0) return false;
    bool ok = !(exists && S_ISREG(old.st_mode)) || ::fchmod(fd, old.st_mode & 0777) == 0;
    ok = ok && writeAll(fd, content);
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace velmor::host

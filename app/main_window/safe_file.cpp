#include "safe_file.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvio {

namespace {

// Closes the descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// A replaced file keeps its rights; a new one gets those of an ordinary save.
mode_t rightsFor(const struct stat &old, bool replacesFile) { return replacesFile ? (old.st_mode & 0777) : 0644; }

}  // namespace

std::optional<QByteArray> readSmallFile(const QString &path, qint64 maxBytes) {
    // Non-blocking, so that opening a FIFO returns at once; then only a regular file is read.
    Descriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    QByteArray content;
    char buffer[4096];
    while (content.size() < maxBytes) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        content.append(buffer, static_cast<qsizetype>(std::min<qint64>(got, maxBytes - content.size())));
    }
    return content;
}

bool replaceFile(const QString &path, const QByteArray &content) {
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) return false;
    const QFileInfo info(path);
    // A fresh name in the same folder, created exclusively (never an existing file or link).
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open()) return false;
    if (::fchmod(temp.handle(), rightsFor(old, exists && S_ISREG(old.st_mode))) != 0) return false;
    if (temp.write(content) != content.size() || !temp.flush() || ::fsync(temp.handle()) != 0) return false;
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), target.constData()) != 0) return false;
    temp.setAutoRemove(false);  // it now is the file
    return true;
}

}  // namespace tarvio

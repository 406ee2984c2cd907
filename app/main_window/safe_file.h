// Small settings files (Config.dat, the per-song files) read and written so that what lies in
// their place cannot hurt: song folders may be shared with other users.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tarvio {

// The content of a regular file of at most `maxBytes`; empty when there is none, it cannot be
// read, or it is something else (a FIFO or a device never blocks or floods the reader).
std::optional<QByteArray> readSmallFile(const QString &path, qint64 maxBytes);

// Replaces the file's content: a new file is written beside it and renamed over it, so a failed
// write keeps the old content and a symbolic link in its place is itself replaced, never
// followed. Anything but a regular file or a link in its place (a folder, a FIFO, a device) is
// refused. False when nothing was replaced.
bool replaceFile(const QString &path, const QByteArray &content);

}  // namespace tarvio

// The practice aids of a song, in a file of our own beside it ("<song>.tarvio", beside the
// described ".ACD" which keeps its four lines): one "Key=value" a line, CR LF, UTF-8. Each named
// section is a line "Section=<start ms>,<end ms>,<name>".
#pragma once

#include <QString>

#include "../practice/app_state.h"

namespace tarvio {

QString songAidsPath(const QString &songPath);
// The aids the file holds; keys missing, unknown or out of their range keep the defaults. A file
// that does not exist or cannot be read gives the defaults.
PracticeAids readSongAids(const QString &path);
PracticeAids songAidsFrom(const QByteArray &content);
// The named sections the file holds, in its order; lines that are no section are passed over.
QList<NamedSection> readSongSections(const QString &path);
QList<NamedSection> songSectionsFrom(const QByteArray &content);
bool writeSongAids(const QString &path, const PracticeAids &aids, const QList<NamedSection> &sections = {});

}  // namespace tarvio

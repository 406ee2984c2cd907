// The practice aids of a song, in a file of our own beside it ("<song>.tarvio", beside the
// described ".ACD" which keeps its four lines): one "Key=value" a line, CR LF.
#pragma once

#include <QString>

#include "../practice/app_state.h"

namespace tarvio {

QString songAidsPath(const QString &songPath);
// The aids the file holds; keys missing, unknown or out of their range keep the defaults. A file
// that does not exist or cannot be read gives the defaults.
PracticeAids readSongAids(const QString &path);
PracticeAids songAidsFrom(const QByteArray &content);
bool writeSongAids(const QString &path, const PracticeAids &aids);

}  // namespace tarvio

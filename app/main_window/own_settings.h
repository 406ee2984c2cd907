// The program's own settings, in a file of its own beside Config.dat (which keeps only its four
// lines): values by key, read and written at once, missing or unwritable without a word.
#pragma once

#include <QString>

namespace tarvio {

inline constexpr const char *kOwnSettingsFileName = "Tarvio.ini";

QString readOwnSetting(const QString &programDir, const QString &key);
void writeOwnSetting(const QString &programDir, const QString &key, const QString &value);

}  // namespace tarvio

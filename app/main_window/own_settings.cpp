/*
 * Reads and writes single string values in the kOwnSettingsFileName INI file inside the given
 * directory. Each call opens the file anew, a write is synced at once, and a missing key reads as
 * an empty string.
 */
#include "own_settings.h"

#include <QSettings>

namespace tarvio {
namespace {

QString settingsPath(const QString &programDir) {
    return programDir + QLatin1Char('/') + QLatin1String(kOwnSettingsFileName);
}

}  // namespace

QString readOwnSetting(const QString &programDir, const QString &key) {
    const QSettings settings(settingsPath(programDir), QSettings::IniFormat);
    return settings.value(key).toString();
}

void writeOwnSetting(const QString &programDir, const QString &key, const QString &value) {
    QSettings settings(settingsPath(programDir), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

}  // namespace tarvio

#include "song_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>
#include <limits>

#include "../main_window/config_file.h"

namespace tarvio {
namespace {

template <typename Int>
std::optional<Int> wholeNumber(const std::optional<double> &value) {
    if (!value) return std::nullopt;
    const double rounded = std::nearbyint(*value);
    if (rounded < std::numeric_limits<Int>::min() || rounded > std::numeric_limits<Int>::max()) return std::nullopt;
    return static_cast<Int>(rounded);
}

}  // namespace

QString songSettingsPath(const QString &songPath) { return songPath.left(songPath.size() - 4) + QStringLiteral(".ACD"); }

std::optional<SongSettingsLines> readSongSettings(const QString &path) {
    if (!QFileInfo::exists(path)) return std::nullopt;
    SongSettingsLines lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return lines;  // exists, but nothing can be read
    auto next = [&file]() -> std::optional<double> {
        if (file.atEnd()) return std::nullopt;
        return parseNumberLine(QString::fromLatin1(file.readLine(4096)));
    };
    if (const auto v = next()) lines.tempo = static_cast<float>(*v);
    lines.semitones = wholeNumber<int16_t>(next());
    lines.loopStart = wholeNumber<int32_t>(next());
    lines.loopEnd = wholeNumber<int32_t>(next());
    return lines;
}

bool writeSongSettings(const QString &path, float tempo, int16_t semitones, int32_t loopStart, int32_t loopEnd) {
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QString text = QStringLiteral("%1\r\n%2\r\n%3\r\n%4\r\n")
                             .arg(formatNumber(tempo))
                             .arg(semitones)
                             .arg(loopStart)
                             .arg(loopEnd);
    file.write(text.toLatin1());
    return file.commit();
}

}  // namespace tarvio

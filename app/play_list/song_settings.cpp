#include "song_settings.h"

#include <QBuffer>
#include <QFileInfo>
#include <cmath>
#include <limits>

#include "../main_window/config_file.h"
#include "../main_window/safe_file.h"

namespace tarvio {
namespace {

// The tempo range the speed knob holds; semitones as far as the engine's pitch goes (a song may
// keep a pitch beyond the knob's reach, such as an octave).
constexpr double kMaxTempo = 40, kMaxSemitones = 50;

template <typename Int>
std::optional<Int> wholeNumber(const std::optional<double> &value, double low, double high) {
    if (!value) return std::nullopt;
    const double rounded = std::nearbyint(*value);
    if (rounded < low || rounded > high) return std::nullopt;
    return static_cast<Int>(rounded);
}

}  // namespace

QString songSettingsPath(const QString &songPath) { return songPath.left(songPath.size() - 4) + QStringLiteral(".ACD"); }

std::optional<SongSettingsLines> readSongSettings(const QString &path) {
    if (!QFileInfo::exists(path)) return std::nullopt;
    const std::optional<QByteArray> content = readSmallFile(path, kMaxSettingsFileBytes);
    if (!content) return SongSettingsLines{};  // exists, but nothing can be read
    return songSettingsFrom(*content);
}

SongSettingsLines songSettingsFrom(QByteArray content) {
    SongSettingsLines lines;
    QBuffer file(&content);
    file.open(QIODevice::ReadOnly);
    auto next = [&file]() -> std::optional<double> {
        if (file.atEnd()) return std::nullopt;
        return parseNumberLine(QString::fromLatin1(file.readLine(4096)));
    };
    // Values out of their range count as missing.
    if (const auto v = withinRange(next(), -kMaxTempo, kMaxTempo)) lines.tempo = static_cast<float>(*v);
    lines.semitones = wholeNumber<int16_t>(next(), -kMaxSemitones, kMaxSemitones);
    lines.loopStart = wholeNumber<int32_t>(next(), 0, std::numeric_limits<int32_t>::max());
    lines.loopEnd = wholeNumber<int32_t>(next(), 0, std::numeric_limits<int32_t>::max());
    return lines;
}

bool writeSongSettings(const QString &path, float tempo, int16_t semitones, int32_t loopStart, int32_t loopEnd) {
    const QString text = QStringLiteral("%1\r\n%2\r\n%3\r\n%4\r\n")
                             .arg(formatNumber(tempo))
                             .arg(semitones)
                             .arg(loopStart)
                             .arg(loopEnd);
    return replaceFile(path, text.toLatin1());
}

}  // namespace tarvio

// The per-song settings file beside a song: tempo, semitones, loop start and loop end, one decimal
// number a line, CR LF.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace tarvio {

struct SongSettingsLines {
    std::optional<float> tempo;
    std::optional<int16_t> semitones;
    std::optional<int32_t> loopStart;
    std::optional<int32_t> loopEnd;
};

// The song's path without its last four characters, followed by ".ACD".
QString songSettingsPath(const QString &songPath);
// Empty when the file does not exist; lines are read while data remains. A value out of its
// range (tempo -40 to 40, semitones -50 to 50, loop positions not negative) counts as missing.
std::optional<SongSettingsLines> readSongSettings(const QString &path);
// The lines of a file's content.
SongSettingsLines songSettingsFrom(QByteArray content);
bool writeSongSettings(const QString &path, float tempo, int16_t semitones, int32_t loopStart, int32_t loopEnd);

}  // namespace tarvio

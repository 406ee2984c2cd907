// libFuzzer target: arbitrary bytes read as Config.dat and as a per-song settings file; every
// value taken lies within the range the window can use.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "main_window/config_file.h"
#include "play_list/song_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray content(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const tarvio::ConfigValues config = tarvio::configValuesFrom(tarvio::configLinesFrom(content));
    if (!(config.volume >= 0 && config.volume <= 100)) __builtin_trap();
    if (!(config.delayMs >= 0 && config.delayMs <= tarvio::kMaxDelayMs)) __builtin_trap();
    const tarvio::SongSettingsLines song = tarvio::songSettingsFrom(content);
    if (song.tempo && !(std::fabs(*song.tempo) <= 40.0f)) __builtin_trap();
    if (song.semitones && std::abs(*song.semitones) > 50) __builtin_trap();
    if ((song.loopStart && *song.loopStart < 0) || (song.loopEnd && *song.loopEnd < 0)) __builtin_trap();
    return 0;
}

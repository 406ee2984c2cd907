// Loading a sound into a player: the shared load steps of the five loaders, used also by play
// lists, faders, CD tracks and the output change.
#pragma once

#include <cstdint>
#include <string>

namespace velmor::engine {

class CPlayer;

enum class LoadVariant {
    Plain,         // a playing stream (or module) from a path
    Mixing,        // a decoder under a tempo stream, from a path
    Mono,          // a playing stream mixed down to mono, from a path
    Memory,        // as Plain, from a file image in memory; analyses, raises no event
    MemoryMixing,  // as Mixing, from a file image in memory
};

struct LoadRequest {
    LoadVariant variant = LoadVariant::Plain;
    std::string path;                // path variants
    const void *buffer = nullptr;    // memory variants: the caller keeps it valid while loaded
    int32_t length = 0;
    int16_t listMode = 0;            // Plain and Mixing: 0 single sound, 1 list item, 2 list item for mixing
    bool reset = true;               // false only when reloading the same sound on another output:
                                     // the old channel is freed, every field and the memory image kept
    bool fromCdImage = false;        // memory variants: the player's CD track image, taken under
                                     // its lock (buffer and length are ignored)
};

// Runs the load steps for player `number` and raises their events. Call with no engine lock held.
// Returns 0 or a result code; a failed load leaves no channel behind and the player empty.
int32_t loadSound(int16_t number, const LoadRequest &request);

// Puts the player's sounds folder in front of a relative path (not starting with '/', not an
// address "scheme://...", not a CD track path "d:\Track05.cda").
std::string withSoundsFolder(const std::string &soundsDir, const std::string &path);

// Reads track `track` (from 1) of CD drive `drive` into the player's memory with the CD track
// reader and, once enough of it is there (or all of a short track), loads the image as a plain
// or mixing memory sound. Call with no engine lock held; blocks until then. 0 or a result code.
int32_t loadCdTrack(int16_t number, int16_t drive, int32_t track, int16_t listMode, bool forMixing);

// A decoding stream of the file at `path` (no module), made as the mixing load makes the decoder
// under its tempo stream, for workers that decode a player's file once more on their own: the
// stream, or 0 with `error` set to the platform's error. Any thread, no lock needed.
uint32_t openDecodingStream(const std::string &path, int32_t &error);

}  // namespace velmor::engine

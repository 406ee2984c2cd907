// The core's file decoders: open a file or a memory image as a Source.
//
// The channel layer (BASS_StreamCreateFile, BASS_MusicLoad) asks these factories for a Source
// and turns it into a channel; it never touches a decoding library itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "velmor/source.h"

namespace velmor::platform {

// Where the encoded bytes come from.
struct Input {
    bool inMemory = false;
    const void *memory = nullptr;  // memory image, read in place (the caller keeps it alive)
    std::string path;              // file path when not in memory
    uint64_t offset = 0;           // start of the data in the file or image
    uint64_t length = 0;           // bytes to use from `offset`; 0 = to the end of a file (an
                                   // image of 0 bytes is refused: it has no end to go to)
};

// Opens a sampled stream: MPEG Layer I/II/III, WAV (PCM, ADPCM, A-law, u-law), AIFF, FLAC,
// Ogg Vorbis. `flags` are the BASS_StreamCreateFile flags (mono, accurate seeking...).
// Returns null and sets `*error` (VP_ERROR_*) on failure: 2 when the file cannot be opened,
// 41 when no decoder recognises it, 6 for an unsupported sample format.
std::unique_ptr<Source> openStream(const Input &input, uint32_t flags, int32_t *error);

// Opens a module (MOD, MTM, S3M, XM, IT, MO3) rendered at `rate` Hz (0 = 44100) in stereo.
// The module plays once, to its song end; looping is the channel's (a seek to 0 at the end).
// Errors as for openStream, and 25 for a rate outside 8000..192000.
std::unique_ptr<Source> openModule(const Input &input, uint32_t flags, uint32_t rate, int32_t *error);

}  // namespace velmor::platform

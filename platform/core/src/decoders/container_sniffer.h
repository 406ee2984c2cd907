// Tells the containers apart by their first bytes, so each goes to the library that owns it
// (libsndfile would otherwise also take MPEG files, and mpg123 resyncs through almost anything).
#pragma once

#include <cstdint>

#include "byte_source.h"

namespace velmor::platform {

enum class Container {
    RiffWave,     // RIFF/RIFX/RF64 WAVE, little- or big-endian
    Aiff,
    Flac,
    OggVorbis,
    OtherOgg,     // Opus, Speex... in Ogg: the ext library's
    Module,       // tracker modules: the module loader's
    Foreign,      // containers the core has no decoder for (MP4, ASF, Matroska, MPEG program
                  // streams, other RIFF forms...): the ext library's or nobody's
    MpegAudio,    // consecutive MPEG audio frames, at the start or after an ID3v2 tag
    Unknown,
};

// Looks at the start of the stream; ID3v2 tags in front of FLAC or MPEG audio are looked past.
Container sniffContainer(const ByteSource &bytes);

// True when `head` (at least kSignatureProbe bytes, zero-padded past the end of the stream)
// starts with the signature of a tracker module.
constexpr uint64_t kSignatureProbe = 1084;  // a ProTracker tag ends at byte 1083
bool isModuleSignature(const uint8_t *head);

}  // namespace velmor::platform

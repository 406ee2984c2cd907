// Tells the containers apart by their first bytes, so each goes to the library that owns it
// (libsndfile would otherwise also take MPEG files, and mpg123 resyncs through almost anything).
#pragma once

#include "byte_source.h"

namespace velmor::platform {

enum class Container { RiffWave, Aiff, Flac, OggVorbis, OtherOgg, Id3Tagged, Unknown };

// Looks at the start of the stream; an ID3v2 tag in front of a FLAC stream is looked past.
Container sniffContainer(const ByteSource &bytes);

}  // namespace velmor::platform

// The sample format a RIFF WAVE file declares, read before libsndfile opens it: libsndfile
// reports an unknown codec as a malformed file, and we must tell the two apart.
#pragma once

#include <cstdint>
#include <optional>

#include "byte_source.h"

namespace velmor::platform {

// The format tag of the "fmt " chunk (the sub-format's tag for WAVE_FORMAT_EXTENSIBLE), or
// nothing when the chunk cannot be found.
std::optional<uint16_t> riffFormatTag(const ByteSource &bytes);

// True for the codecs libsndfile decodes in WAV files.
bool isDecodableWaveFormat(uint16_t tag);

}  // namespace velmor::platform

// What a RIFF WAVE file declares, read before libsndfile opens it: libsndfile reports an
// unknown codec as a malformed file, and we must tell the two apart; and it decodes block
// codecs in whole blocks only, so the true sample count and a cut-off last block are ours
// to handle.
#pragma once

#include <cstdint>
#include <optional>

#include "byte_source.h"

namespace velmor::platform {

struct WaveLayout {
    uint16_t tag = 0;          // the codec (the sub-format's for WAVE_FORMAT_EXTENSIBLE)
    uint16_t blockAlign = 0;
    bool bigEndian = false;    // RIFX
    uint64_t dataHeader = 0;   // offset of the "data" chunk header, 0 when none was found
    uint32_t dataSize = 0;
    std::optional<uint32_t> factFrames;  // the "fact" chunk's sample count
};

// The layout of the chunks before (and including) "data"; nothing when no "fmt " chunk is found.
std::optional<WaveLayout> riffLayout(const ByteSource &bytes);

// True for the codecs libsndfile decodes in WAV files.
bool isDecodableWaveFormat(uint16_t tag);

// True for the codecs that code audio in blocks of blockAlign bytes (IMA and MS ADPCM).
bool isBlockCodec(uint16_t tag);

}  // namespace velmor::platform

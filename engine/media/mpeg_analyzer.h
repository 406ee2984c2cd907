// Scans an MPEG audio file frame by frame and fills an MpegAnalysis.
//
// A frame counts only when a valid header follows it directly or the file ends after it, which
// rejects false sync words inside audio data and tags. The file is read through a large buffer
// and frame bodies are skipped, so a long file costs a few milliseconds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "mpeg_analysis.h"

namespace velmor::media {

using Id3v1Block = std::array<uint8_t, 128>;

struct MpegScanResult {
    bool ok = false;                  // false: the file could not be opened or read to its end
    MpegAnalysis analysis;            // numbers only; the text references stay ""
    std::optional<Id3v1Block> id3v1;  // the last 128 bytes when they begin with "TAG"
};

MpegScanResult analyzeMpegFile(const std::string &path);
// The same scan over bytes in memory (used for fuzzing and by tests).
MpegScanResult analyzeMpegBytes(const uint8_t *data, size_t size);

}  // namespace velmor::media

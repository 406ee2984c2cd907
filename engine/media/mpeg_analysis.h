// The result record of an MPEG frame scan.
#pragma once

#include <cstdint>

namespace velmor::media {

// Bits of MpegAnalysis::variations: header fields that differed from the first counted frame.
enum MpegVariation : uint32_t {
    kVariesVersion = 1u << 0,
    kVariesLayer = 1u << 1,
    kVariesBitrate = 1u << 2,
    kVariesSampleRate = 1u << 3,
    kVariesMode = 1u << 4,
};

struct MpegAnalysis {
    int32_t mpegVersion = -1;   // 1 MPEG-1, 2 MPEG-2, 0 MPEG-2.5; -1 unknown or varying
    int32_t layer = -1;         // 1..3; -1 unknown or varying
    int32_t bitrate = -1;       // bits per second (average when version, layer or bitrate varies)
    int32_t sampleRate = -1;    // Hz; -1 unknown or varying
    int32_t channelMode = -1;   // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int32_t channels = -1;      // 1 mono, 2 otherwise
    // ID3v1 texts; they point into the buffers of the owning file information (or at "").
    const char *title = "";
    const char *artist = "";
    const char *album = "";
    const char *year = "";
    const char *comment = "";
    int32_t genre = -1;         // the ID3v1 genre byte
    int32_t frameCount = 0;     // 0: no analysis has succeeded
    int32_t durationMs = 0;
    uint32_t variations = 0;    // MpegVariation bits
};

}  // namespace velmor::media

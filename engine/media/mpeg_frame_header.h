// One decoded MPEG audio frame header and the rules that decide whether it can start a frame.
#pragma once

#include <cstdint>

namespace velmor::media {

struct MpegFrameHeader {
    int versionCode = 0;      // 1 MPEG-1, 0 MPEG-2, 2 MPEG-2.5, 3 reserved
    int layerBits = 0;        // 3 Layer I, 2 Layer II, 1 Layer III, 0 reserved
    int protection = 0;
    int bitrateIndex = 0;
    int sampleRateIndex = 0;
    int padding = 0;
    int mode = 0;             // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono

    // True when the top 11 bits of the big-endian word are all set.
    static bool hasSync(uint32_t word) { return (word & 0xFFE00000u) == 0xFFE00000u; }
    static MpegFrameHeader decode(uint32_t word);

    bool isValid() const;
    int layer() const { return 4 - layerBits; }
    int bitrateKbps() const;
    int sampleRate() const;
    // Length of the whole frame in bytes, header included.
    int frameLength() const;
    int samplesPerFrame() const;
};

}  // namespace velmor::media

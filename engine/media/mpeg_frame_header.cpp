/*
 * Decodes a 32-bit MPEG audio header word into its fields and derives bitrate, sample rate, frame
 * length and samples per frame from two lookup tables. isValid is what the analyzer uses to tell a
 * real frame start from a chance sync pattern.
 */
#include "mpeg_frame_header.h"

namespace velmor::media {

namespace {

// kbit/s by [row][bitrateIndex]; rows: MPEG-1 layer I, II, III; MPEG-2/2.5 layer I, layers II and III.
constexpr int kBitrates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

// Hz by [versionCode][sampleRateIndex].
constexpr int kSampleRates[4][4] = {
    {22050, 24000, 16000, 0},  // MPEG-2
    {44100, 48000, 32000, 0},  // MPEG-1
    {11025, 12000, 8000, 0},   // MPEG-2.5
    {0, 0, 0, 0},              // reserved
};

}  // namespace

MpegFrameHeader MpegFrameHeader::decode(uint32_t word) {
    MpegFrameHeader h;
    const int bit20 = static_cast<int>((word >> 20) & 1u);
    const int bit19 = static_cast<int>((word >> 19) & 1u);
    // Bits 20 and 19 give versionCode: 11 gives 1 (MPEG-1), 10 gives 0 (MPEG-2), 00 gives 2
    // (MPEG-2.5), and 01 gives 3 (reserved).
    h.versionCode = bit19 + (bit20 ? 0 : 2);
    h.layerBits = static_cast<int>((word >> 17) & 3u);
    h.protection = static_cast<int>((word >> 16) & 1u);
    h.bitrateIndex = static_cast<int>((word >> 12) & 15u);
    h.sampleRateIndex = static_cast<int>((word >> 10) & 3u);
    h.padding = static_cast<int>((word >> 9) & 1u);
    h.mode = static_cast<int>((word >> 6) & 3u);
    return h;
}

bool MpegFrameHeader::isValid() const {
    if (bitrateIndex == 0 || bitrateIndex == 15) return false;  // free format is not accepted
    if (layerBits == 0 || sampleRateIndex == 3 || versionCode == 3) return false;
    if (padding && sampleRateIndex != 0) return false;
    if (versionCode == 2 && layerBits != 1) return false;  // MPEG-2.5 exists for Layer III only
    // MPEG-1 Layer II allows 32, 48, 56 and 80 kbit/s only in mono, and 224 kbit/s and above only
    // in modes other than mono.
    if (versionCode == 1 && layerBits == 2) {
        const bool mono = mode == 3;
        const bool monoOnly = bitrateIndex == 1 || bitrateIndex == 2 || bitrateIndex == 3 || bitrateIndex == 5;
        if (monoOnly && !mono) return false;
        if (bitrateIndex >= 11 && mono) return false;
    }
    return true;
}

int MpegFrameHeader::bitrateKbps() const {
    if (layerBits == 0 || versionCode == 3) return 0;
    const int layerRow = 3 - layerBits;  // 0 layer I, 1 layer II, 2 layer III
    // Example: MPEG-2 Layer III has layerRow 2 and uses row 4, whose index 9 is 80 kbit/s.
    const int row = versionCode == 1 ? layerRow : (layerRow == 0 ? 3 : 4);
    return kBitrates[row][bitrateIndex & 15];
}

int MpegFrameHeader::sampleRate() const { return kSampleRates[versionCode & 3][sampleRateIndex & 3]; }

int MpegFrameHeader::frameLength() const {
    const int fs = sampleRate();
    if (fs == 0) return 0;
    const int kbps = bitrateKbps();
    const int pad = (padding && sampleRateIndex == 0) ? 1 : 0;
    switch (layerBits) {
    case 1: {
        // Layer III example: MPEG-2 at 64 kbit/s and 22050 Hz gives 144000*64/22050 = 417, halved
        // to 208 because MPEG-2 and 2.5 frames hold half the samples.
        int length = 144000 * kbps / fs;
        if (versionCode != 1) length /= 2;
        return length + pad;
    }
    case 2: return 144000 * kbps / fs + pad;
    case 3: return 4 * (12000 * kbps / fs + pad);
    default: return 0;
    }
}

int MpegFrameHeader::samplesPerFrame() const {
    switch (layerBits) {
    case 3: return 384;
    case 2: return 1152;
    case 1: return versionCode == 1 ? 1152 : 576;
    default: return 0;
    }
}

}  // namespace velmor::media

/*
 * Decides whether bytes hold MPEG audio. It looks for a sync pattern near the given start and
 * follows a short chain of frame headers of one stream from there, stopping before any ID3v1 tag
 * at the end.
 */
#include "mpeg_sync.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmor::platform {

namespace {

constexpr int kChainLength = 4;           // frames in a row
constexpr uint64_t kSearchWindow = 8192;  // how far past the start the first frame may lie
constexpr uint64_t kId3v1Size = 128;

struct Header {
    int version;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer;    // 1..3
    int rateIndex;
    uint32_t bytes;  // frame length
};

// kbit/s by [MPEG-1 ? 0 : 1][layer - 1][index].
constexpr int kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
constexpr int kRates[3] = {44100, 48000, 32000};

bool decode(const uint8_t *p, Header *header) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int version = (p[1] >> 3) & 3;
    const int layer = 4 - ((p[1] >> 1) & 3);
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    // Version 1, layer bits 0 (layer 4), bitrate indices 0 and 15, and rate index 3 cannot start a
    // frame whose length is known here.
    if (version == 1 || layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    const int kbps = kBitrates[version == 3 ? 0 : 1][layer - 1][bitrateIndex];
    // The rate is halved for MPEG-2 and quartered for MPEG-2.5, so 44100 becomes 22050 or 11025.
    const int rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int padding = (p[2] >> 1) & 1;
    uint32_t bytes = 0;
    if (layer == 1) bytes = static_cast<uint32_t>((12000 * kbps / rate + padding) * 4);
    else if (layer == 3 && version != 3) bytes = static_cast<uint32_t>(72000 * kbps / rate + padding);
    else bytes = static_cast<uint32_t>(144000 * kbps / rate + padding);
    *header = {version, layer, rateIndex, bytes};
    return true;
}

bool sameStream(const Header &a, const Header &b) {
    return a.version == b.version && a.layer == b.layer && a.rateIndex == b.rateIndex;
}

// The end of the audio: before an ID3v1 tag when there is one.
uint64_t audioEnd(const ByteSource &bytes) {
    const uint64_t size = bytes.size();
    char tag[3];
    if (size >= kId3v1Size && bytes.readAt(size - kId3v1Size, tag, 3) && std::memcmp(tag, "TAG", 3) == 0)
        return size - kId3v1Size;
    return size;
}

// Follows frames from `at`; true when the chain is long enough or runs exactly to `end`.
bool chainFrom(const ByteSource &bytes, uint64_t at, uint64_t end) {
    Header first{};
    for (int count = 0; count < kChainLength; ++count) {
        // A chain that lands exactly on the audio end counts, so a stream of fewer than four
        // frames still passes when they fill it exactly.
        if (at == end && count > 0) return true;
        uint8_t raw[4];
        Header header{};
        if (at + 4 > end || !bytes.readAt(at, raw, 4) || !decode(raw, &header)) return false;
        if (count == 0) first = header;
        else if (!sameStream(first, header)) return false;
        at += header.bytes;
    }
    return true;
}

}  // namespace

bool holdsMpegFrames(const ByteSource &bytes, uint64_t start) {
    const uint64_t end = audioEnd(bytes);
    if (start >= end) return false;
    // The 4 extra bytes let a header that starts at offset 8192 be read whole. A stream shorter
    // than that is searched only up to its audio end.
    std::vector<uint8_t> window(static_cast<size_t>(std::min<uint64_t>(kSearchWindow + 4, end - start)));
    if (!bytes.readAt(start, window.data(), window.size())) return false;
    for (size_t i = 0; i + 4 <= window.size(); ++i) {
        if (window[i] != 0xFF || (window[i + 1] & 0xE0) != 0xE0) continue;
        // The first offset that starts a valid chain decides; sync patterns that fail are skipped
        // one byte at a time.
        if (chainFrom(bytes, start + i, end)) return true;
    }
    return false;
}

}  // namespace velmor::platform

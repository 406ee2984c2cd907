#include "riff_format.h"

#include <cstring>

namespace velmor::platform {

namespace {

constexpr uint16_t kExtensible = 0xFFFE;
constexpr uint64_t kFirstChunk = 12;  // after "RIFF", size, "WAVE"
constexpr int kMaxChunks = 64;        // a real file has its "fmt " among the first few

// RIFF files are little-endian, RIFX files big-endian (RF64 keeps its sizes in a "ds64" chunk,
// but its "fmt " chunk comes first and is found like RIFF's).
struct Order {
    bool big;
    uint32_t u32(const uint8_t *p) const {
        return big ? (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]
                   : p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
    }
    uint16_t u16(const uint8_t *p) const { return static_cast<uint16_t>(big ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8)); }
};

}  // namespace

std::optional<WaveLayout> riffLayout(const ByteSource &bytes) {
    uint8_t form[4];
    if (!bytes.readAt(0, form, sizeof form)) return std::nullopt;
    const Order order{std::memcmp(form, "RIFX", 4) == 0};
    WaveLayout layout;
    layout.bigEndian = order.big;
    bool haveFormat = false;
    uint64_t at = kFirstChunk;
    for (int i = 0; i < kMaxChunks && layout.dataHeader == 0; ++i) {
        uint8_t header[8];
        if (!bytes.readAt(at, header, sizeof header)) break;
        const uint32_t size = order.u32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0 && !haveFormat) {
            uint8_t format[26];
            if (size < 14 || !bytes.readAt(at + 8, format, size >= sizeof format ? sizeof format : 14)) return std::nullopt;
            layout.tag = order.u16(format);
            layout.blockAlign = order.u16(format + 12);
            // The extensible form names its codec in the first two bytes of the sub-format GUID.
            if (layout.tag == kExtensible && size >= sizeof format) layout.tag = order.u16(format + 24);
            haveFormat = true;
        } else if (std::memcmp(header, "fact", 4) == 0 && size >= 4) {
            uint8_t count[4];
            if (bytes.readAt(at + 8, count, 4)) layout.factFrames = order.u32(count);
        } else if (std::memcmp(header, "data", 4) == 0) {
            layout.dataHeader = at;
            layout.dataSize = size;
        }
        at += 8 + size + (size & 1);
    }
    if (!haveFormat) return std::nullopt;
    return layout;
}

bool isDecodableWaveFormat(uint16_t tag) {
    switch (tag) {
    case 0x0001:  // PCM
    case 0x0002:  // MS ADPCM
    case 0x0003:  // IEEE float
    case 0x0006:  // A-law
    case 0x0007:  // u-law
    case 0x0011:  // IMA ADPCM
    case 0x0031:  // GSM 6.10
    case 0x0040:  // G.721 ADPCM
        return true;
    default:
        return false;
    }
}

bool isBlockCodec(uint16_t tag) { return tag == 0x0002 || tag == 0x0011; }

}  // namespace velmor::platform

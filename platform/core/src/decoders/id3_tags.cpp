/*
 * Finds the ID3 blocks of a stream. id3v2BlockSize parses a 10-byte header, and the readers copy
 * whole blocks through readAt without moving the read position.
 */
#include "id3_tags.h"

#include <cstring>

namespace velmor::platform {

namespace {
constexpr size_t kId3v1Size = 128;
constexpr size_t kId3v2HeaderSize = 10;
constexpr uint8_t kId3v2FooterFlag = 0x10;
}  // namespace

uint64_t id3v2BlockSize(const uint8_t header[10]) {
    if (std::memcmp(header, "ID3", 3) != 0 || header[3] == 0xFF || header[4] == 0xFF) return 0;
    uint64_t size = 0;
    // The size is synchsafe, 7 bits per byte: bytes 00 00 02 01 give (2 << 7) | 1 = 257, so the
    // block is 267 bytes, or 277 with a footer.
    for (int i = 6; i < 10; ++i) {
        if (header[i] & 0x80) return 0;  // not synchsafe: not a tag
        size = (size << 7) | header[i];
    }
    const uint64_t footer = (header[5] & kId3v2FooterFlag) ? kId3v2HeaderSize : 0;
    return kId3v2HeaderSize + size + footer;
}

std::vector<char> readId3v2(const ByteSource &bytes) {
    uint8_t header[kId3v2HeaderSize];
    if (!bytes.readAt(0, header, sizeof header)) return {};
    const uint64_t size = id3v2BlockSize(header);
    // A tag claiming more bytes than the stream holds counts as absent.
    if (size == 0 || size > bytes.size()) return {};
    std::vector<char> block(static_cast<size_t>(size));
    if (!bytes.readAt(0, block.data(), block.size())) return {};
    return block;
}

std::vector<char> readId3v1(const ByteSource &bytes) {
    if (bytes.size() < kId3v1Size) return {};
    std::vector<char> block(kId3v1Size);
    if (!bytes.readAt(bytes.size() - kId3v1Size, block.data(), block.size())) return {};
    if (std::memcmp(block.data(), "TAG", 3) != 0) return {};
    return block;
}

}  // namespace velmor::platform

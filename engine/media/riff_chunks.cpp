/*
 * Reads RIFF chunk headers from a byte source. findRiffForm scans the top-level chunks for a RIFF
 * or RIFX chunk of a given form, and SubchunkWalker steps through that chunk's subchunks by the
 * sizes in their headers. A header is eight bytes: a four-character id, then a 32-bit size in the
 * file's byte order.
 */
#include "riff_chunks.h"

namespace velmor::media {

uint16_t readLe16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t readLe32(const uint8_t *p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t readChunk32(const uint8_t *p, bool bigEndian) {
    return bigEndian ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]} : readLe32(p);
}

namespace {
std::optional<RiffChunk> readHeader(const ByteSource &source, uint64_t offset, bool bigEndian) {
    uint8_t header[8];
    if (!source.readAt(offset, header, sizeof header)) return std::nullopt;
    // The id is always read little-endian so that it compares with fourcc in either byte order;
    // the data starts 8 bytes after the header.
    return RiffChunk{readLe32(header), readChunk32(header + 4, bigEndian), offset + 8, bigEndian};
}
}  // namespace

std::optional<RiffChunk> findRiffForm(const ByteSource &source, uint32_t form) {
    uint64_t offset = 0;
    while (auto chunk = readHeader(source, offset, false)) {
        // A "RIFX" header is read again as big-endian, so that its size and its place in the walk
        // come out right.
        if (chunk->id == fourcc("RIFX")) chunk = readHeader(source, offset, true);
        uint8_t type[4];
        if ((chunk->id == fourcc("RIFF") || chunk->id == fourcc("RIFX")) && source.readAt(chunk->dataOffset, type, 4) &&
            readLe32(type) == form)
            return chunk;
        // A chunk that does not match is skipped by its stated size; the scan ends when a header
        // can no longer be read.
        offset = chunk->next();
    }
    return std::nullopt;
}

std::optional<RiffChunk> SubchunkWalker::next() {
    // The cursor starts 4 bytes into the parent's data, past its form type.
    if (cursor_ >= end_) return std::nullopt;
    auto chunk = readHeader(source_, cursor_, bigEndian_);
    if (chunk) cursor_ = chunk->next();
    return chunk;
}

}  // namespace velmor::media

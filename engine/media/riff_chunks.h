// Walking the chunks of a RIFF file: the outer RIFF chunk of a given form and its subchunks.
#pragma once

#include <cstdint>
#include <optional>

#include "byte_source.h"

namespace velmor::media {

constexpr uint32_t fourcc(const char (&id)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(id[0])) | static_cast<uint32_t>(static_cast<uint8_t>(id[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(id[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(id[3])) << 24;
}

struct RiffChunk {
    uint32_t id = 0;          // four characters, first in the low byte
    uint32_t size = 0;        // bytes of data as the header states
    uint64_t dataOffset = 0;  // file offset of the first data byte
    bool bigEndian = false;   // inside a RIFX file: sizes and fields are big-endian
    // Offset of the next chunk header (data padded to an even length).
    uint64_t next() const { return dataOffset + size + (size & 1u); }
};

// Finds the first top-level "RIFF" chunk (or its big-endian twin "RIFX") whose form type is
// `form`, skipping other chunks.
std::optional<RiffChunk> findRiffForm(const ByteSource &source, uint32_t form);

// Iterates the subchunks of a RIFF chunk. The chunk sizes are the file's word: a subchunk may
// claim to reach past its parent or the file; callers decide what to do about it.
class SubchunkWalker {
public:
    SubchunkWalker(const ByteSource &source, const RiffChunk &parent)
        : source_(source), end_(parent.dataOffset + parent.size), cursor_(parent.dataOffset + 4),
          bigEndian_(parent.bigEndian) {}
    // The next subchunk, or nullopt at the end of the parent or of the file.
    std::optional<RiffChunk> next();

private:
    const ByteSource &source_;
    uint64_t end_;
    uint64_t cursor_;
    bool bigEndian_;
};

uint16_t readLe16(const uint8_t *p);
uint32_t readLe32(const uint8_t *p);
// A 32-bit field of a chunk, in the chunk's byte order.
uint32_t readChunk32(const uint8_t *p, bool bigEndian);

}  // namespace velmor::media

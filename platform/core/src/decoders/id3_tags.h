// ID3 tag blocks of an MPEG stream, handed out as they lie in the file (BASS_StreamGetTags 0 and 1).
#pragma once

#include <cstdint>
#include <vector>

#include "byte_source.h"

namespace velmor::platform {

// Size of the ID3v2 block at the start of `bytes`, header (and footer) included, or 0 when
// the 10 bytes do not open a well-formed ID3v2 tag.
uint64_t id3v2BlockSize(const uint8_t header[10]);

// The whole ID3v2 block at the start of the stream; empty when there is none or it is cut off.
std::vector<char> readId3v2(const ByteSource &bytes);

// The 128-byte ID3v1 block at the end of the stream ("TAG" ...); empty when there is none.
std::vector<char> readId3v1(const ByteSource &bytes);

}  // namespace velmor::platform

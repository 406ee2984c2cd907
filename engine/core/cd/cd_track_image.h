// The in-memory wave image a CD track is read into: a 44-byte RIFF WAVE header (16-bit stereo
// PCM at 44100 Hz) followed by the track's samples.
#pragma once

#include <cstdint>

namespace velmor::engine {

inline constexpr int32_t kCdImageHeaderBytes = 44;

// Writes the header of an image of `imageSize` bytes (header included) at `image`.
void writeCdImageHeader(uint8_t *image, int32_t imageSize);

}  // namespace velmor::engine

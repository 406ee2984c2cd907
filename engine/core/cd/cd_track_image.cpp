/*
 * Writes the 44-byte RIFF WAVE header of a CD track image in little-endian order, with both chunk
 * sizes derived from the whole image size.
 */
#include "cd_track_image.h"

#include <cstring>

namespace velmor::engine {

namespace {

// Little-endian writers that move the cursor on.
void putText(uint8_t *&at, const char (&text)[5]) {
    // Copies four characters, leaving out the literal's terminating NUL.
    std::memcpy(at, text, 4);
    at += 4;
}

void putLittle(uint8_t *&at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) *at++ = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void writeCdImageHeader(uint8_t *image, int32_t imageSize) {
    constexpr uint32_t kRate = 44100, kChannels = 2, kBlockAlign = 4, kBits = 16;
    const auto size = static_cast<uint32_t>(imageSize);
    uint8_t *at = image;
    putText(at, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: an image of 1000 bytes gives 992.
    putLittle(at, size - 8, 4);
    putText(at, "WAVE");
    putText(at, "fmt ");
    putLittle(at, 16, 4);
    putLittle(at, 1, 2);  // PCM
    putLittle(at, kChannels, 2);
    putLittle(at, kRate, 4);
    putLittle(at, kRate * kBlockAlign, 4);
    putLittle(at, kBlockAlign, 2);
    putLittle(at, kBits, 2);
    putText(at, "data");
    // For that image the data size is 1000 - 44 = 956.
    putLittle(at, size - kCdImageHeaderBytes, 4);
}

}  // namespace velmor::engine

// The bytes libsndfile reads from a WAV file: the file itself, or, for a block codec whose last
// block is cut off (a data chunk that is not a whole number of blocks, as some editors write),
// the file with that block padded to full size. libsndfile decodes whole blocks only and would
// drop the partial one; padded, it decodes it, and the "fact" count says where the audio ends.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "byte_source.h"
#include "riff_format.h"

namespace velmor::platform {

class PaddedWave {
public:
    // Pads when `layout` describes a block codec with a partial last block, else passes through.
    PaddedWave(std::unique_ptr<ByteSource> bytes, const std::optional<WaveLayout> &layout);

    uint64_t size() const { return bytes_->size() + padding_; }
    int64_t read(void *out, uint64_t count);
    int64_t seek(int64_t offset, int whence);
    int64_t tell() const { return padding_ == 0 ? bytes_->tell() : static_cast<int64_t>(position_); }

private:
    // Copies `count` bytes of the padded view at `at`.
    bool readView(uint64_t at, uint8_t *out, uint64_t count) const;

    std::unique_ptr<ByteSource> bytes_;
    uint64_t padding_ = 0;      // zero bytes inserted at paddingAt_
    uint64_t paddingAt_ = 0;    // the end of the data chunk's bytes
    uint64_t riffSizeAt_ = 4, dataSizeAt_ = 0;  // size fields that grow by the padding
    std::array<uint8_t, 4> riffSize_{}, dataSize_{};
    uint64_t position_ = 0;
};

}  // namespace velmor::platform

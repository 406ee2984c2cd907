/*
 * Presents a byte source as a view in which, when the constructor finds a block-codec data chunk
 * ending in a partial block, zero bytes fill that block out and the RIFF and data size fields read
 * as grown by that padding. The constructor works out the padding, where it goes and the
 * replacement size bytes. readView splices file bytes, zeros and shifted file bytes, and read then
 * overwrites any size-field bytes in the range it returns. When padding_ is zero, read, seek and
 * tell pass straight to the underlying source and position_ is unused.
 */
#include "padded_wave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velmor::platform {

namespace {

// Encodes the low 32 bits of value in the file's byte order; anything above 32 bits is dropped by
// the cast.
std::array<uint8_t, 4> sizeBytes(uint64_t value, bool bigEndian) {
    const auto v = static_cast<uint32_t>(value);
    if (bigEndian) return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

}  // namespace

PaddedWave::PaddedWave(std::unique_ptr<ByteSource> bytes, const std::optional<WaveLayout> &layout)
    : bytes_(std::move(bytes)) {
    // With no layout, no block codec, no block size or no data chunk, padding_ stays zero and
    // every call passes through.
    if (!layout || !isBlockCodec(layout->tag) || layout->blockAlign == 0 || layout->dataHeader == 0) return;
    const uint64_t dataStart = layout->dataHeader + 8;
    // Only what the file really holds counts; a data chunk that claims more is cut by libsndfile.
    if (dataStart >= bytes_->size()) return;
    const uint64_t held = std::min<uint64_t>(layout->dataSize, bytes_->size() - dataStart);
    const uint64_t partial = held % layout->blockAlign;
    // Pads only a chunk held whole in the file that ends mid-block. Example: blockAlign 256 and
    // dataSize 1000 all present gives partial 1000 % 256 = 232, so the padding is 24; a truncated
    // chunk is left as it is.
    if (partial == 0 || held != layout->dataSize) return;
    uint8_t riff[4];
    if (!bytes_->readAt(4, riff, 4)) return;
    // The existing RIFF size is read in the file's own byte order so that the grown value can be
    // written back in the same order.
    const uint32_t riffSize = layout->bigEndian ? uint32_t(riff[0]) << 24 | riff[1] << 16 | riff[2] << 8 | riff[3]
                                                : riff[0] | riff[1] << 8 | riff[2] << 16 | uint32_t(riff[3]) << 24;
    padding_ = layout->blockAlign - partial;
    paddingAt_ = dataStart + held;
    dataSizeAt_ = layout->dataHeader + 4;
    // With the example above, the data size field at dataHeader + 4 then reads 1024 and the RIFF
    // size grows by 24.
    dataSize_ = sizeBytes(held + padding_, layout->bigEndian);
    riffSize_ = sizeBytes(riffSize + padding_, layout->bigEndian);
}

// Example: paddingAt_ 1044, padding 24, at 1040 and count 40: 4 file bytes (1040 to 1043), then 24
// zeros, then 12 file bytes read from 1068 - 24 = 1044.
bool PaddedWave::readView(uint64_t at, uint8_t *out, uint64_t count) const {
    // Before the padding: the file; the padding: zeros; after it: the file, shifted.
    const uint64_t end = at + count;
    if (at < paddingAt_ || padding_ == 0) {
        // With no padding the whole request is a single file read.
        const uint64_t n = padding_ == 0 ? count : std::min(end, paddingAt_) - at;
        if (!bytes_->readAt(at, out, n)) return false;
        out += n, at += n;
    }
    if (at < end && at < paddingAt_ + padding_) {
        const uint64_t n = std::min(end, paddingAt_ + padding_) - at;
        std::memset(out, 0, n);
        out += n, at += n;
    }
    if (at < end && !bytes_->readAt(at - padding_, out, end - at)) return false;
    return true;
}

int64_t PaddedWave::read(void *out, uint64_t count) {
    if (padding_ == 0) return bytes_->read(out, count);
    // Clamps the request to the bytes left in the padded view; a position at or past its end
    // yields a count of 0.
    count = std::min(count, size() - std::min(position_, size()));
    auto *bytes = static_cast<uint8_t *>(out);
    if (!readView(position_, bytes, count)) return -1;
    // The two size fields say the padded sizes.
    for (const auto &[field, value] : {std::pair{riffSizeAt_, &riffSize_}, std::pair{dataSizeAt_, &dataSize_}})
        for (uint64_t i = 0; i < 4; ++i)
            if (field + i >= position_ && field + i < position_ + count) bytes[field + i - position_] = (*value)[i];
    position_ += count;
    return static_cast<int64_t>(count);
}

int64_t PaddedWave::seek(int64_t offset, int whence) {
    if (padding_ == 0) return bytes_->seek(offset, whence);
    // Any whence other than SEEK_SET or SEEK_CUR is taken as relative to the padded end; a
    // position past the end is accepted and later reads return 0.
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(position_) : static_cast<int64_t>(size());
    if (base + offset < 0) return -1;
    position_ = static_cast<uint64_t>(base + offset);
    return static_cast<int64_t>(position_);
}

}  // namespace velmor::platform

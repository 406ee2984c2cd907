/*
 * Decodes Ogg Vorbis from a ByteSource through libvorbisfile callbacks. openVorbis builds a
 * VorbisSource, which owns both the byte source and the OggVorbis_File, and runs its open step;
 * the source is handed out only when that succeeds. Rate, channels, length and comments are read
 * once during open, and read, seek and tags then work from those fields. Each callback casts its
 * user pointer back to the ByteSource given to ov_open_callbacks.
 */
#include "vorbis_source.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "vorbis_frames.h"

namespace velmor::platform {

namespace {

// Returns whole items, as fread does: size 1 and count 4096 with 1000 bytes read gives 1000, and a
// read error reports 0 items.
size_t readBytes(void *out, size_t size, size_t count, void *user) {
    if (size == 0) return 0;
    const int64_t got = static_cast<ByteSource *>(user)->read(out, size * count);
    return got < 0 ? 0 : static_cast<size_t>(got) / size;
}
// libvorbisfile expects 0 for success and -1 for failure, not the new position.
int seekBytes(void *user, ogg_int64_t offset, int whence) {
    return static_cast<ByteSource *>(user)->seek(offset, whence) < 0 ? -1 : 0;
}
long tellBytes(void *user) { return static_cast<long>(static_cast<ByteSource *>(user)->tell()); }

int32_t errorOfOpenFailure(int vorbisError) {
    switch (vorbisError) {
    case OV_EREAD: return VP_ERROR_FILEOPEN;
    case OV_EVERSION: return VP_ERROR_FORMAT;
    default: return VP_ERROR_FILEFORM;  // not Vorbis, bad header
    }
}

class VorbisSource final : public Source {
public:
    explicit VorbisSource(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}
    ~VorbisSource() override { ov_clear(&file_); }
    VorbisSource(const VorbisSource &) = delete;
    VorbisSource &operator=(const VorbisSource &) = delete;

    // Opens the file over bytes_; returns 0 or the libvorbisfile error.
    int open() {
        // The close callback is null because bytes_ owns the ByteSource and frees it with the
        // source.
        const ov_callbacks callbacks{readBytes, seekBytes, nullptr, tellBytes};
        const int status = ov_open_callbacks(bytes_.get(), &file_, nullptr, 0, callbacks);
        if (status != 0) {
            file_ = OggVorbis_File{};  // ov_clear is safe on a zeroed file
            return status;
        }
        const vorbis_info *info = ov_info(&file_, -1);
        // A missing format or a zero channel count or rate is reported as a bad header, which
        // errorOfOpenFailure maps to VP_ERROR_FILEFORM.
        if (!info || info->channels < 1 || info->rate < 1) return OV_EBADHEADER;
        channels_ = static_cast<uint32_t>(info->channels);
        rate_ = static_cast<uint32_t>(info->rate);
        const ogg_int64_t total = ov_pcm_total(&file_, -1);
        // A negative total leaves the length at -1 (unknown), and seek then skips its range check.
        length_ = total >= 0 ? total : -1;
        comments_ = vorbisComments(&file_);
        return 0;
    }

    uint32_t sampleRate() const override { return rate_; }
    uint32_t channelCount() const override { return channels_; }
    uint32_t channelType() const override { return VP_CTYPE_STREAM_OGG; }
    int64_t lengthFrames() const override { return length_; }

    int64_t read(float *out, int64_t frames) override {
        // The flag is not passed on; read just returns the frames before such a link.
        bool otherFormat = false;  // a chained link in another format ends the stream
        return readVorbisFrames(&file_, out, frames, rate_, channels_, &otherFormat);
    }

    bool seek(uint64_t frame) override {
        // Seeking to exactly length_, the end, is allowed.
        if (length_ >= 0 && frame > static_cast<uint64_t>(length_)) return false;
        return ov_pcm_seek(&file_, static_cast<ogg_int64_t>(frame)) == 0;
    }

    const char *tags(uint32_t type) const override {
        // Null for any other tag type, or when the stream has no comments.
        return type == VP_TAG_OGG && !comments_.empty() ? comments_.data() : nullptr;
    }

private:
    std::unique_ptr<ByteSource> bytes_;  // read by file_; declared first so it outlives it
    OggVorbis_File file_{};
    uint32_t rate_ = 0;
    uint32_t channels_ = 0;
    int64_t length_ = -1;
    std::vector<char> comments_;
};

}  // namespace

std::unique_ptr<Source> openVorbis(std::unique_ptr<ByteSource> bytes, int32_t *error) {
    // The source exists before open is called so that its destructor clears the file on every
    // failure path.
    auto source = std::make_unique<VorbisSource>(std::move(bytes));
    const int status = source->open();
    if (status != 0) {
        *error = errorOfOpenFailure(status);
        return nullptr;
    }
    *error = VP_OK;
    return source;
}

}  // namespace velmor::platform

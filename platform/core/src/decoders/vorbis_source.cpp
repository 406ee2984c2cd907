#include "vorbis_source.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace velmor::platform {

namespace {

size_t readBytes(void *out, size_t size, size_t count, void *user) {
    if (size == 0) return 0;
    const int64_t got = static_cast<ByteSource *>(user)->read(out, size * count);
    return got < 0 ? 0 : static_cast<size_t>(got) / size;
}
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

// Comments as consecutive NUL-terminated "KEY=value" texts ended by an empty one; empty when
// the stream has none.
std::vector<char> commentList(OggVorbis_File *file) {
    std::vector<char> list;
    const vorbis_comment *comments = ov_comment(file, -1);
    if (!comments || comments->comments <= 0) return list;
    for (int i = 0; i < comments->comments; ++i) {
        const char *text = comments->user_comments[i];
        list.insert(list.end(), text, text + comments->comment_lengths[i]);
        list.push_back('\0');
    }
    list.push_back('\0');
    return list;
}

class VorbisSource final : public Source {
public:
    explicit VorbisSource(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}
    ~VorbisSource() override { ov_clear(&file_); }
    VorbisSource(const VorbisSource &) = delete;
    VorbisSource &operator=(const VorbisSource &) = delete;

    // Opens the file over bytes_; returns 0 or the libvorbisfile error.
    int open() {
        const ov_callbacks callbacks{readBytes, seekBytes, nullptr, tellBytes};
        const int status = ov_open_callbacks(bytes_.get(), &file_, nullptr, 0, callbacks);
        if (status != 0) {
            file_ = OggVorbis_File{};  // ov_clear is safe on a zeroed file
            return status;
        }
        const vorbis_info *info = ov_info(&file_, -1);
        if (!info || info->channels < 1 || info->rate < 1) return OV_EBADHEADER;
        channels_ = static_cast<uint32_t>(info->channels);
        rate_ = static_cast<uint32_t>(info->rate);
        const ogg_int64_t total = ov_pcm_total(&file_, -1);
        length_ = total >= 0 ? total : -1;
        comments_ = commentList(&file_);
        return 0;
    }

    uint32_t sampleRate() const override { return rate_; }
    uint32_t channelCount() const override { return channels_; }
    uint32_t channelType() const override { return VP_CTYPE_STREAM_OGG; }
    int64_t lengthFrames() const override { return length_; }

    int64_t read(float *out, int64_t frames) override {
        int64_t total = 0;
        while (total < frames) {
            float **planes = nullptr;
            int link = 0;
            const long want = static_cast<long>(std::min<int64_t>(frames - total, 4096));
            const long got = ov_read_float(&file_, &planes, static_cast<int>(want), &link);
            if (got == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
            if (got < 0) return total ? total : -1;
            if (got == 0 || !sameFormat(link)) break;  // a chained link in another format ends us
            interleave(planes, got, out + total * channels_);
            total += got;
        }
        return total;
    }

    bool seek(uint64_t frame) override {
        if (length_ >= 0 && frame > static_cast<uint64_t>(length_)) return false;
        return ov_pcm_seek(&file_, static_cast<ogg_int64_t>(frame)) == 0;
    }

    const char *tags(uint32_t type) const override {
        return type == VP_TAG_OGG && !comments_.empty() ? comments_.data() : nullptr;
    }

private:
    bool sameFormat(int link) {
        const vorbis_info *info = ov_info(&file_, link);
        return info && static_cast<uint32_t>(info->channels) == channels_ && static_cast<uint32_t>(info->rate) == rate_;
    }

    void interleave(float **planes, long frames, float *out) const {
        for (long f = 0; f < frames; ++f)
            for (uint32_t c = 0; c < channels_; ++c) *out++ = planes[c][f];
    }

    std::unique_ptr<ByteSource> bytes_;  // read by file_; declared first so it outlives it
    OggVorbis_File file_{};
    uint32_t rate_ = 0;
    uint32_t channels_ = 0;
    int64_t length_ = -1;
    std::vector<char> comments_;
};

}  // namespace

std::unique_ptr<Source> openVorbis(std::unique_ptr<ByteSource> bytes, int32_t *error) {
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

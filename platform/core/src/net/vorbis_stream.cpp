// Ogg Vorbis from a byte stream: vorbisfile over read callbacks only, so it never seeks.
#include <vorbis/vorbisfile.h>

#include "stream_decoder.h"
#include "vorbis_frames.h"
#include "velmor/platform.h"

namespace velmor::platform {

namespace {

// Returns the number of whole elements taken, so with `size` 1 it is the byte count; 0 when the
// feed has nothing, which vorbisfile reads as the end of data.
size_t readFeed(void *out, size_t size, size_t count, void *user) {
    if (size == 0) return 0;
    return static_cast<ByteFeed *>(user)->take(static_cast<uint8_t *>(out), size * count) / size;
}

class VorbisStream final : public StreamDecoder {
public:
    explicit VorbisStream(ByteFeed &feed) : feed_(feed) {}
    ~VorbisStream() override { ov_clear(&file_); }
    VorbisStream(const VorbisStream &) = delete;
    VorbisStream &operator=(const VorbisStream &) = delete;

    int32_t open() {
        // With only a read callback and no seek callback, vorbisfile treats the stream as
        // unseekable and reads it front to back, never looking for its end.
        const ov_callbacks callbacks{readFeed, nullptr, nullptr, nullptr};
        if (ov_open_callbacks(&feed_, &file_, nullptr, 0, callbacks) != 0) {
            file_ = OggVorbis_File{};  // ov_clear is safe on a zeroed file
            return VP_ERROR_FILEFORM;
        }
        const vorbis_info *info = ov_info(&file_, -1);
        if (!info || info->rate <= 0 || info->channels <= 0) return VP_ERROR_FILEFORM;
        rate_ = static_cast<uint32_t>(info->rate);
        channels_ = static_cast<uint32_t>(info->channels);
        // The byte rate comes from the nominal bit rate, else the upper one, else 16000; for
        // example, 128000 bit/s nominal gives 16000 bytes a second.
        const long nominal = info->bitrate_nominal > 0 ? info->bitrate_nominal : info->bitrate_upper;
        bytesPerSecond_ = nominal > 0 ? static_cast<uint32_t>(nominal / 8) : 16000;
        comments_ = vorbisComments(&file_);
        return VP_OK;
    }

    uint32_t sampleRate() const override { return rate_; }
    uint32_t channelCount() const override { return channels_; }
    uint32_t channelType() const override { return VP_CTYPE_STREAM_OGG; }
    uint32_t bytesPerSecond() const override { return bytesPerSecond_; }
    const char *tags(uint32_t type) const override {
        return type == VP_TAG_OGG && !comments_.empty() ? comments_.data() : nullptr;
    }

    int64_t decode(float *out, int64_t frames) override {
        bool otherFormat = false;
        // Frames read before a change of format still come out; only a call that yields none
        // because of a change ends the stream.
        const int64_t got = readVorbisFrames(&file_, out, frames, rate_, channels_, &otherFormat);
        return got == 0 && otherFormat ? -1 : got;  // the channel's format is fixed: a new one ends it
    }

private:
    ByteFeed &feed_;
    // Zeroed so that the destructor's ov_clear is fine even when open() failed or never ran.
    OggVorbis_File file_{};
    uint32_t rate_ = 0, channels_ = 0;
    uint32_t bytesPerSecond_ = 16000;
    std::vector<char> comments_;
};

}  // namespace

// On failure the decoder is dropped here, and its destructor clears whatever vorbisfile opened.
std::unique_ptr<StreamDecoder> openVorbisStream(ByteFeed &feed, int32_t *error) {
    auto decoder = std::make_unique<VorbisStream>(feed);
    *error = decoder->open();
    return *error == VP_OK ? std::move(decoder) : nullptr;
}

}  // namespace velmor::platform

#include "mpeg_source.h"

#include <mpg123.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "id3_tags.h"

namespace velmor::platform {

namespace {

// Frames that must decode cleanly before bytes without any marker count as MPEG audio:
// mpg123 resyncs through junk, so a lone sync pattern in random bytes must not pass.
constexpr int kFramesToTrust = 4;

ssize_t readBytes(void *handle, void *out, size_t bytes) {
    return static_cast<ssize_t>(static_cast<ByteSource *>(handle)->read(out, bytes));
}

off_t seekBytes(void *handle, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<ByteSource *>(handle)->seek(offset, whence));
}

void initialiseLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

struct HandleDeleter {
    void operator()(mpg123_handle *handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

uint32_t channelTypeOfLayer(int layer) {
    switch (layer) {
    case 1: return VP_CTYPE_STREAM_MP1;
    case 2: return VP_CTYPE_STREAM_MP2;
    default: return VP_CTYPE_STREAM_MP3;
    }
}

// Allows float output at `rate`/`channels` only (0 = any), so mpg123 converts a stream that
// changes format midway instead of changing the channel's format under it.
bool restrictOutput(mpg123_handle *handle, long rate, int channels) {
    if (mpg123_format_none(handle) != MPG123_OK) return false;
    const int channelMask = channels == 1 ? MPG123_MONO : channels == 2 ? MPG123_STEREO : MPG123_MONO | MPG123_STEREO;
    if (rate) return mpg123_format(handle, rate, channelMask, MPG123_ENC_FLOAT_32) == MPG123_OK;
    const long *rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        if (mpg123_format(handle, rates[i], channelMask, MPG123_ENC_FLOAT_32) != MPG123_OK) return false;
    return true;
}

Handle newHandle() {
    initialiseLibraryOnce();
    int status = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &status));
    if (!handle) return nullptr;
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    return handle;
}

bool openOn(mpg123_handle *handle, ByteSource &bytes) {
    bytes.seek(0, SEEK_SET);
    return mpg123_replace_reader_handle(handle, readBytes, seekBytes, nullptr) == MPG123_OK &&
           mpg123_open_handle(handle, &bytes) == MPG123_OK;
}

// Decodes the first frames to see the stream is consistently MPEG audio.
bool framesAreConsistent(mpg123_handle *handle) {
    mpg123_frameinfo first{};
    for (int i = 0; i < kFramesToTrust; ++i) {
        off_t frameNumber = 0;
        unsigned char *audio = nullptr;
        size_t bytes = 0;
        const int status = mpg123_decode_frame(handle, &frameNumber, &audio, &bytes);
        if (status == MPG123_DONE) return i > 0;  // a very short but clean stream
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT) return false;
        mpg123_frameinfo info{};
        if (mpg123_info(handle, &info) != MPG123_OK) return false;
        if (i == 0) first = info;
        else if (info.layer != first.layer || info.rate != first.rate ||
                 (info.mode == MPG123_M_MONO) != (first.mode == MPG123_M_MONO)) return false;
    }
    return true;
}

class MpegSource final : public Source {
public:
    MpegSource(std::unique_ptr<ByteSource> bytes, Handle handle, uint32_t rate, uint32_t channels, uint32_t type)
        : bytes_(std::move(bytes)), handle_(std::move(handle)), rate_(rate), channels_(channels), type_(type),
          id3v1_(readId3v1(*bytes_)), id3v2_(readId3v2(*bytes_)) {
        const off_t length = mpg123_length(handle_.get());
        length_ = length >= 0 ? static_cast<int64_t>(length) : -1;
    }

    uint32_t sampleRate() const override { return rate_; }
    uint32_t channelCount() const override { return channels_; }
    uint32_t channelType() const override { return type_; }
    int64_t lengthFrames() const override { return length_; }

    int64_t read(float *out, int64_t frames) override {
        const size_t frameBytes = channels_ * sizeof(float);
        auto *dst = reinterpret_cast<unsigned char *>(out);
        size_t total = 0;
        const size_t wanted = static_cast<size_t>(frames) * frameBytes;
        while (total < wanted) {
            size_t done = 0;
            const int status = mpg123_read(handle_.get(), dst + total, wanted - total, &done);
            total += done;
            if (status == MPG123_DONE) break;
            if (status == MPG123_NEW_FORMAT) continue;  // output is pinned, nothing changes for us
            if (status != MPG123_OK) {
                if (total == 0) return -1;
                break;
            }
            if (done == 0) break;
        }
        return static_cast<int64_t>(total / frameBytes);
    }

    bool seek(uint64_t frame) override {
        if (length_ >= 0 && frame > static_cast<uint64_t>(length_)) return false;
        return mpg123_seek(handle_.get(), static_cast<off_t>(frame), SEEK_SET) >= 0;
    }

    const char *tags(uint32_t type) const override {
        if (type == VP_TAG_ID3 && !id3v1_.empty()) return id3v1_.data();
        if (type == VP_TAG_ID3V2 && !id3v2_.empty()) return id3v2_.data();
        return nullptr;
    }

private:
    std::unique_ptr<ByteSource> bytes_;  // read by handle_; declared first so it outlives it
    Handle handle_;
    uint32_t rate_;
    uint32_t channels_;
    uint32_t type_;
    int64_t length_ = -1;
    std::vector<char> id3v1_;
    std::vector<char> id3v2_;
};

}  // namespace

std::unique_ptr<Source> openMpeg(std::unique_ptr<ByteSource> bytes, int32_t *error) {
    *error = VP_ERROR_FILEFORM;
    // First pass: learn the format and check the frames.
    Handle probe = newHandle();
    if (!probe) {
        *error = VP_ERROR_MEM;
        return nullptr;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (!restrictOutput(probe.get(), 0, 0) || !openOn(probe.get(), *bytes) ||
        mpg123_getformat(probe.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0)
        return nullptr;
    mpg123_frameinfo info{};
    if (mpg123_info(probe.get(), &info) != MPG123_OK || !framesAreConsistent(probe.get())) return nullptr;
    probe.reset();

    // Second pass: the decoding handle, its output pinned to the first frame's format.
    Handle handle = newHandle();
    if (!handle) {
        *error = VP_ERROR_MEM;
        return nullptr;
    }
    if (!restrictOutput(handle.get(), rate, channels) || !openOn(handle.get(), *bytes)) return nullptr;
    // Without a Xing/Info header mpg123 estimates the length from the file size, counting tags
    // and junk as audio; a scan of the frame headers makes lengths (and seeks) exact everywhere
    // for little cost.
    if (mpg123_scan(handle.get()) != MPG123_OK) return nullptr;
    *error = VP_OK;
    return std::make_unique<MpegSource>(std::move(bytes), std::move(handle), static_cast<uint32_t>(rate),
                                        static_cast<uint32_t>(channels), channelTypeOfLayer(info.layer));
}

}  // namespace velmor::platform

// MPEG Layer I/II/III from a byte stream through mpg123's feed interface.
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "stream_decoder.h"
#include "velmor/platform.h"

namespace velmor::platform {

namespace {

// Frames that must decode alike before the bytes count as MPEG audio (mpg123 resyncs through
// almost anything), and how far it may search for them.
constexpr int kFramesToTrust = 4;
// Past 256 KiB of input without kFramesToTrust matching frames, the bytes are refused as not MPEG.
constexpr size_t kProbeLimit = 256 * 1024;
constexpr size_t kFeedChunk = 16 * 1024;

struct HandleDeleter {
    void operator()(mpg123_handle *handle) const { mpg123_delete(handle); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// Layers 1 and 2 have their own types; any other value reports MP3, which is also the layer before
// probing.
uint32_t typeOfLayer(int layer) {
    return layer == 1 ? VP_CTYPE_STREAM_MP1 : layer == 2 ? VP_CTYPE_STREAM_MP2 : VP_CTYPE_STREAM_MP3;
}

class MpegStream final : public StreamDecoder {
public:
    MpegStream(ByteFeed &feed, Handle handle) : feed_(feed), handle_(std::move(handle)) {}

    // Decodes the first frames, keeping their sound for the first decode() calls.
    int32_t probe() {
        std::vector<uint8_t> chunk(kFeedChunk);
        size_t fed = 0;
        mpg123_frameinfo first{};
        int trusted = 0;
        // Each pass feeds more input, takes the new format, or keeps one decoded frame, whose
        // samples decode() hands out later.
        while (trusted < kFramesToTrust) {
            off_t number = 0;
            unsigned char *audio = nullptr;
            size_t bytes = 0;
            const int status = mpg123_decode_frame(handle_.get(), &number, &audio, &bytes);
            if (status == MPG123_NEED_MORE) {
                const size_t got = fed < kProbeLimit ? feed_.take(chunk.data(), chunk.size()) : 0;
                // Input that runs out after at least one good frame is taken as a short stream;
                // running out before any frame, or reaching the probe limit, means the bytes are
                // not MPEG.
                if (got == 0) return trusted > 0 && fed < kProbeLimit ? VP_OK : VP_ERROR_FILEFORM;
                fed += got;
                if (mpg123_feed(handle_.get(), chunk.data(), got) != MPG123_OK) return VP_ERROR_MEM;
                continue;
            }
            if (status == MPG123_DONE) return trusted > 0 ? VP_OK : VP_ERROR_FILEFORM;
            if (status == MPG123_NEW_FORMAT) {
                if (trusted > 0) return VP_ERROR_FILEFORM;  // the format changed within the probe
                int encoding = 0;
                long rate = 0;
                int channels = 0;
                if (mpg123_getformat(handle_.get(), &rate, &channels, &encoding) != MPG123_OK) return VP_ERROR_FILEFORM;
                // MPG123_FORCE_FLOAT is set in openMpegStream, so any other encoding is refused as
                // an unusable format.
                if (encoding != MPG123_ENC_FLOAT_32 || rate <= 0 || channels <= 0) return VP_ERROR_FORMAT;
                rate_ = static_cast<uint32_t>(rate);
                channels_ = static_cast<uint32_t>(channels);
                continue;
            }
            if (status != MPG123_OK) return VP_ERROR_FILEFORM;
            mpg123_frameinfo info{};
            // channels_ still 0 means a frame came before any MPG123_NEW_FORMAT, which is refused.
            if (mpg123_info(handle_.get(), &info) != MPG123_OK || channels_ == 0) return VP_ERROR_FILEFORM;
            if (trusted == 0) first = info;
            else if (info.layer != first.layer || info.rate != first.rate || info.mode != first.mode)
                return VP_ERROR_FILEFORM;
            const auto *samples = reinterpret_cast<const float *>(audio);
            pending_.insert(pending_.end(), samples, samples + bytes / sizeof(float));
            ++trusted;
        }
        layer_ = first.layer;
        // mpg123 gives the bitrate in kbit/s, and ×125 turns it into bytes per second: 128 kbit/s
        // gives 16000, which is also the value used when the bitrate is unknown.
        bytesPerSecond_ = first.bitrate > 0 ? static_cast<uint32_t>(first.bitrate) * 125 : 16000;
        return VP_OK;
    }

    uint32_t sampleRate() const override { return rate_; }
    uint32_t channelCount() const override { return channels_; }
    uint32_t channelType() const override { return typeOfLayer(layer_); }
    uint32_t bytesPerSecond() const override { return bytesPerSecond_; }

    int64_t lengthFrames() const override {
        const off_t length = mpg123_length(handle_.get());
        return length >= 0 ? static_cast<int64_t>(length) : -1;
    }

    int64_t decode(float *out, int64_t frames) override {
        if (formatChanged_) return -1;
        // Sound kept from probe() is returned first and on its own, even when it is fewer frames
        // than asked for; mpg123_read runs only once that sound is used up.
        const int64_t fromProbe = takePending(out, frames);
        if (fromProbe > 0) return fromProbe;
        const size_t frameBytes = channels_ * sizeof(float);
        auto *dst = reinterpret_cast<unsigned char *>(out);
        const size_t wanted = static_cast<size_t>(frames) * frameBytes;
        size_t total = 0;
        // Reads until the output is full, the feed gives nothing more, the stream ends or the
        // format truly changes; a NEW_FORMAT with the same rate and channels is read through.
        while (total < wanted) {
            size_t done = 0;
            const int status = mpg123_read(handle_.get(), dst + total, wanted - total, &done);
            total += done;
            if (status == MPG123_OK || status == MPG123_NEW_FORMAT) {
                if (status == MPG123_NEW_FORMAT && !formatUnchanged()) {
                    // The channel's format is fixed: a stream that changes it ends here.
                    formatChanged_ = true;
                    break;
                }
                continue;
            }
            if (status == MPG123_NEED_MORE) {
                if (!feedMore()) break;
                continue;
            }
            if (status == MPG123_DONE) break;
            // Any other status ends the call with the whole frames read so far, or -1 when none
            // were read.
            return total ? static_cast<int64_t>(total / frameBytes) : -1;
        }
        // After a format change, only the frames read before it are returned; every later call
        // returns -1.
        if (total == 0 && formatChanged_) return -1;
        return static_cast<int64_t>(total / frameBytes);
    }

    bool seek(uint64_t frame, uint64_t *inputOffset) override {
        off_t offset = 0;
        // mpg123_feedseek puts in offset the input byte that feeding must resume from; the sound
        // kept from probing belongs to the old position and is dropped.
        if (mpg123_feedseek(handle_.get(), static_cast<off_t>(frame), SEEK_SET, &offset) < 0) return false;
        pending_.clear();
        pendingRead_ = 0;
        *inputOffset = static_cast<uint64_t>(offset);
        return true;
    }

private:
    int64_t takePending(float *out, int64_t frames) {
        if (pendingRead_ >= pending_.size()) return 0;
        // Counted in floats, frames × channels, capped at what is left: in stereo, a request for
        // 1024 frames takes up to 2048 floats and returns 1024.
        const size_t count = std::min<size_t>(static_cast<size_t>(frames) * channels_, pending_.size() - pendingRead_);
        std::memcpy(out, pending_.data() + pendingRead_, count * sizeof(float));
        pendingRead_ += count;
        if (pendingRead_ == pending_.size()) {
            pending_ = {};
            pendingRead_ = 0;
        }
        return static_cast<int64_t>(count / channels_);
    }

    bool feedMore() {
        uint8_t chunk[kFeedChunk];
        const size_t got = feed_.take(chunk, sizeof chunk);
        // False when the feed gives nothing or mpg123 refuses the bytes, and decode() then returns
        // what it already has.
        return got > 0 && mpg123_feed(handle_.get(), chunk, got) == MPG123_OK;
    }

    bool formatUnchanged() {
        long rate = 0;
        int channels = 0, encoding = 0;
        return mpg123_getformat(handle_.get(), &rate, &channels, &encoding) == MPG123_OK &&
               static_cast<uint32_t>(rate) == rate_ && static_cast<uint32_t>(channels) == channels_;
    }

    ByteFeed &feed_;
    Handle handle_;
    uint32_t rate_ = 0, channels_ = 0;
    int layer_ = 3;
    uint32_t bytesPerSecond_ = 16000;
    std::vector<float> pending_;  // sound of the probed frames
    size_t pendingRead_ = 0;
    bool formatChanged_ = false;
};

}  // namespace

std::unique_ptr<StreamDecoder> openMpegStream(ByteFeed &feed, int64_t streamBytes, int32_t *error) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int status = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &status));
    if (!handle) {
        *error = VP_ERROR_MEM;
        return nullptr;
    }
    // QUIET keeps mpg123 from printing messages, GAPLESS removes encoder delay and padding where
    // the stream marks them, and FORCE_FLOAT makes the output 32-bit float samples.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0.0);
    if (mpg123_open_feed(handle.get()) != MPG123_OK) {
        *error = VP_ERROR_MEM;
        return nullptr;
    }
    // A known size lets mpg123_length give a length before the whole stream has been read.
    if (streamBytes > 0) mpg123_set_filesize(handle.get(), static_cast<off_t>(streamBytes));
    auto decoder = std::make_unique<MpegStream>(feed, std::move(handle));
    *error = decoder->probe();
    // On any probe failure, the decoder and its handle are freed and null is returned, with the
    // reason in *error.
    return *error == VP_OK ? std::move(decoder) : nullptr;
}

}  // namespace velmor::platform

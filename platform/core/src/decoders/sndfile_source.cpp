#include "sndfile_source.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "padded_wave.h"
#include "riff_format.h"

namespace velmor::platform {

namespace {

sf_count_t fileLength(void *user) { return static_cast<sf_count_t>(static_cast<PaddedWave *>(user)->size()); }
sf_count_t seekBytes(sf_count_t offset, int whence, void *user) {
    return static_cast<PaddedWave *>(user)->seek(offset, whence);
}
sf_count_t readBytes(void *out, sf_count_t bytes, void *user) {
    if (bytes <= 0) return 0;
    const int64_t got = static_cast<PaddedWave *>(user)->read(out, static_cast<uint64_t>(bytes));
    return got < 0 ? 0 : got;
}
sf_count_t writeNothing(const void *, sf_count_t, void *) { return 0; }
sf_count_t tellBytes(void *user) { return static_cast<PaddedWave *>(user)->tell(); }

struct FileCloser {
    void operator()(SNDFILE *file) const { sf_close(file); }
};
using File = std::unique_ptr<SNDFILE, FileCloser>;

// Whether libsndfile read the file as the container we sniffed: a WAVE file comes back as
// plain WAV, as WAVEX (the extensible form of 24-bit, 32-bit and float files) or as RF64.
bool isMajorFormatOf(int format, Container container) {
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64: return container == Container::RiffWave;
    case SF_FORMAT_AIFF: return container == Container::Aiff;
    case SF_FORMAT_FLAC: return container == Container::Flac;
    default: return false;
    }
}

uint32_t channelTypeOf(Container container) {
    switch (container) {
    case Container::Aiff: return VP_CTYPE_STREAM_AIFF;
    case Container::Flac: return VP_CTYPE_STREAM_FLAC;
    default: return VP_CTYPE_STREAM_WAV;
    }
}

int32_t errorOfOpenFailure(int sndfileError) {
    switch (sndfileError) {
    case SF_ERR_UNSUPPORTED_ENCODING: return VP_ERROR_FORMAT;
    case SF_ERR_SYSTEM: return VP_ERROR_FILEOPEN;
    default: return VP_ERROR_FILEFORM;  // unrecognised or malformed
    }
}

// The frames a WAV file really holds: block codecs decode in whole blocks, and the "fact"
// chunk says how many of the last block's samples are audio.
// A count outside the last block is not believed (some writers count otherwise).
int64_t audioFrames(const SF_INFO &info, const std::optional<WaveLayout> &layout) {
    if (!layout || !isBlockCodec(layout->tag) || !layout->factFrames || layout->blockAlign == 0) return info.frames;
    const int64_t blocks = (static_cast<int64_t>(layout->dataSize) + layout->blockAlign - 1) / layout->blockAlign;
    const int64_t perBlock = blocks > 0 ? info.frames / blocks : 0;
    const auto fact = static_cast<int64_t>(*layout->factFrames);
    return fact <= info.frames && fact > info.frames - perBlock ? fact : info.frames;
}

class SndfileSource final : public Source {
public:
    SndfileSource(std::unique_ptr<PaddedWave> bytes, File file, const SF_INFO &info, int64_t frames, uint32_t type)
        : bytes_(std::move(bytes)), file_(std::move(file)), info_(info), frames_(frames), type_(type) {}

    uint32_t sampleRate() const override { return static_cast<uint32_t>(info_.samplerate); }
    uint32_t channelCount() const override { return static_cast<uint32_t>(info_.channels); }
    uint32_t channelType() const override { return type_; }
    int64_t lengthFrames() const override { return frames_; }

    int64_t read(float *out, int64_t frames) override {
        frames = std::min(frames, frames_ - std::min(position_, frames_));
        if (frames == 0) return 0;
        const sf_count_t got = sf_readf_float(file_.get(), out, frames);
        if (got == 0 && sf_error(file_.get()) != SF_ERR_NO_ERROR) return -1;
        position_ += got;
        return got;
    }

    bool seek(uint64_t frame) override {
        if (frame > static_cast<uint64_t>(frames_)) return false;
        if (sf_seek(file_.get(), static_cast<sf_count_t>(frame), SEEK_SET) < 0) return false;
        position_ = static_cast<int64_t>(frame);
        return true;
    }

private:
    std::unique_ptr<PaddedWave> bytes_;  // read by file_; declared first so it outlives it
    File file_;
    SF_INFO info_;
    int64_t frames_;  // the audio's length: at most libsndfile's count
    uint32_t type_;
    int64_t position_ = 0;
};

}  // namespace

std::unique_ptr<Source> openSndfile(std::unique_ptr<ByteSource> bytes, Container container, int32_t *error) {
    std::optional<WaveLayout> layout;
    if (container == Container::RiffWave) {
        layout = riffLayout(*bytes);
        if (layout && !isDecodableWaveFormat(layout->tag)) {
            *error = VP_ERROR_FORMAT;
            return nullptr;
        }
    }
    auto view = std::make_unique<PaddedWave>(std::move(bytes), layout);
    SF_VIRTUAL_IO io{fileLength, seekBytes, readBytes, writeNothing, tellBytes};
    SF_INFO info{};
    File file(sf_open_virtual(&io, SFM_READ, &info, view.get()));
    if (!file) {
        *error = errorOfOpenFailure(sf_error(nullptr));
        return nullptr;
    }
    if (!isMajorFormatOf(info.format, container) || info.channels < 1 ||
        info.samplerate < 1 || info.frames < 0) {
        *error = VP_ERROR_FILEFORM;
        return nullptr;
    }
    // Integer data reads as -1..1 floats; float data keeps its values.
    *error = VP_OK;
    const int64_t frames = audioFrames(info, layout);
    return std::make_unique<SndfileSource>(std::move(view), std::move(file), info, frames, channelTypeOf(container));
}

}  // namespace velmor::platform

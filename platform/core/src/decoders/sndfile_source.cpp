#include "sndfile_source.h"

#include <sndfile.h>

#include <cstdio>

#include "riff_format.h"

namespace velmor::platform {

namespace {

sf_count_t fileLength(void *user) { return static_cast<sf_count_t>(static_cast<ByteSource *>(user)->size()); }
sf_count_t seekBytes(sf_count_t offset, int whence, void *user) {
    return static_cast<ByteSource *>(user)->seek(offset, whence);
}
sf_count_t readBytes(void *out, sf_count_t bytes, void *user) {
    if (bytes <= 0) return 0;
    const int64_t got = static_cast<ByteSource *>(user)->read(out, static_cast<size_t>(bytes));
    return got < 0 ? 0 : got;
}
sf_count_t writeNothing(const void *, sf_count_t, void *) { return 0; }
sf_count_t tellBytes(void *user) { return static_cast<ByteSource *>(user)->tell(); }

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

class SndfileSource final : public Source {
public:
    SndfileSource(std::unique_ptr<ByteSource> bytes, File file, const SF_INFO &info, uint32_t type)
        : bytes_(std::move(bytes)), file_(std::move(file)), info_(info), type_(type) {}

    uint32_t sampleRate() const override { return static_cast<uint32_t>(info_.samplerate); }
    uint32_t channelCount() const override { return static_cast<uint32_t>(info_.channels); }
    uint32_t channelType() const override { return type_; }
    int64_t lengthFrames() const override { return info_.frames; }

    int64_t read(float *out, int64_t frames) override {
        const sf_count_t got = sf_readf_float(file_.get(), out, frames);
        if (got == 0 && sf_error(file_.get()) != SF_ERR_NO_ERROR) return -1;
        return got;
    }

    bool seek(uint64_t frame) override {
        if (frame > static_cast<uint64_t>(info_.frames)) return false;
        return sf_seek(file_.get(), static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
    }

private:
    std::unique_ptr<ByteSource> bytes_;  // read by file_; declared first so it outlives it
    File file_;
    SF_INFO info_;
    uint32_t type_;
};

}  // namespace

std::unique_ptr<Source> openSndfile(std::unique_ptr<ByteSource> bytes, Container container, int32_t *error) {
    if (container == Container::RiffWave) {
        const auto tag = riffFormatTag(*bytes);
        if (tag && !isDecodableWaveFormat(*tag)) {
            *error = VP_ERROR_FORMAT;
            return nullptr;
        }
    }
    SF_VIRTUAL_IO io{fileLength, seekBytes, readBytes, writeNothing, tellBytes};
    SF_INFO info{};
    File file(sf_open_virtual(&io, SFM_READ, &info, bytes.get()));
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
    return std::make_unique<SndfileSource>(std::move(bytes), std::move(file), info, channelTypeOf(container));
}

}  // namespace velmor::platform

/*
 * Maps the export formats onto libsndfile format codes and drives one encoded file from create,
 * through writes, to finish or abandon. Underneath is a pending file that takes the target's name
 * only on commit. A failure in any step drops the pending file, so a half-written file never takes
 * the target's name.
 */
#include "export_file.h"

#include <sndfile.h>

#include "dj_api.h"

namespace velmor::engine {

namespace {

// Zero marks a format with no mapping; knownFormat and create both rely on that.
int libsndfileFormat(int32_t format) {
    switch (format) {
    case DJ_EXPORT_WAV: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case DJ_EXPORT_FLAC: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case DJ_EXPORT_OGG_VORBIS: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case DJ_EXPORT_MP3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    default: return 0;
    }
}

}  // namespace

ExportFile::ExportFile() = default;

ExportFile::~ExportFile() { abandon(); }

bool ExportFile::knownFormat(int32_t format) { return libsndfileFormat(format) != 0; }

int32_t ExportFile::create(const std::string &path, int32_t format, uint32_t sampleRate) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = 2;
    info.format = libsndfileFormat(format);
    // sf_format_check tests the format against the rate and the 2 channels together, so a rate the
    // format cannot hold gives DJ_ERR_FORMAT before any file is made.
    if (info.format == 0 || !sf_format_check(&info)) return DJ_ERR_FORMAT;
    if (!file_.create(path)) return DJ_ERR_WRITE;
    sound_ = sf_open_fd(file_.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!sound_) {
        file_.abandon();
        return DJ_ERR_FORMAT;  // the encoder refused what the format check let through
    }
    // Overs are clipped as the output mixer clips them, not wrapped.
    sf_command(sound_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return DJ_OK;
}

bool ExportFile::write(const float *frames, uint32_t count) {
    return sound_ && sf_writef_float(sound_, frames, count) == static_cast<sf_count_t>(count);
}

int32_t ExportFile::finish() {
    if (!sound_) return DJ_ERR_WRITE;
    // The error state is read before sf_close, since the handle is gone after it.
    const bool encoded = sf_error(sound_) == SF_ERR_NO_ERROR;
    const bool closed = sf_close(sound_) == 0;
    sound_ = nullptr;
    if (!encoded || !closed) {
        file_.abandon();
        return DJ_ERR_WRITE;
    }
    return file_.commit() ? DJ_OK : DJ_ERR_WRITE;
}

void ExportFile::abandon() {
    if (sound_) sf_close(sound_);
    sound_ = nullptr;
    file_.abandon();
}

}  // namespace velmor::engine

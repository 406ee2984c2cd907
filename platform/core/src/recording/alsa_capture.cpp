// Real capture devices through libasound's blocking reads.
#include <alsa/asoundlib.h>

#include <vector>

#include "backends/backend.h"
#include "recording/capture_stream.h"
#include "velmor/platform.h"

namespace velmor::platform {

namespace {

// The device's buffer: a recording thread late by this much loses nothing.
constexpr unsigned kBufferUs = 200000;

class AlsaCapture final : public CaptureStream {
public:
    AlsaCapture(snd_pcm_t *pcm, uint32_t deviceChannels, uint32_t channels)
        : pcm_(pcm), deviceChannels_(deviceChannels), channels_(channels) {}
    ~AlsaCapture() override {
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
    }

    int32_t read(float *out, uint32_t frames) override {
        if (deviceChannels_ == channels_) return readDevice(out, frames);
        // A mono device recorded in stereo: both sides hear it.
        mono_.resize(frames);
        const int32_t error = readDevice(mono_.data(), frames);
        if (error != VP_OK) return error;
        for (uint32_t i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = mono_[i];
        return VP_OK;
    }

private:
    int32_t readDevice(float *out, uint32_t frames) {
        while (frames > 0) {
            const snd_pcm_sframes_t got = snd_pcm_readi(pcm_, out, frames);
            if (got >= 0) {
                out += got * deviceChannels_;
                frames -= static_cast<uint32_t>(got);
                continue;
            }
            // An overrun lost a few frames and a suspend ends; the recording goes on. Anything
            // else: the device is gone.
            if (snd_pcm_recover(pcm_, static_cast<int>(got), 1) < 0) return VP_ERROR_DEVICE;
        }
        return VP_OK;
    }

    snd_pcm_t *const pcm_;
    const uint32_t deviceChannels_, channels_;
    std::vector<float> mono_;
};

// A device that cannot record stereo records in mono.
bool setParams(snd_pcm_t *pcm, uint32_t rate, uint32_t *channels) {
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT, SND_PCM_ACCESS_RW_INTERLEAVED, *channels, rate, 1,
                           kBufferUs) >= 0)
        return true;
    if (*channels == 1) return false;
    *channels = 1;
    return snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT, SND_PCM_ACCESS_RW_INTERLEAVED, 1, rate, 1, kBufferUs) >= 0;
}

}  // namespace

std::unique_ptr<CaptureStream> openAlsaCapture(const CaptureEntry &entry, uint32_t rate, uint32_t channels,
                                               int32_t *error) {
    quietAlsa();
    snd_pcm_t *pcm = nullptr;
    if (snd_pcm_open(&pcm, entry.path.c_str(), SND_PCM_STREAM_CAPTURE, 0) < 0) {
        *error = VP_ERROR_DEVICE;
        return nullptr;
    }
    uint32_t deviceChannels = channels;
    if (!setParams(pcm, rate, &deviceChannels)) {
        snd_pcm_close(pcm);
        *error = VP_ERROR_FORMAT;
        return nullptr;
    }
    if (snd_pcm_start(pcm) < 0) {
        snd_pcm_close(pcm);
        *error = VP_ERROR_DRIVER;
        return nullptr;
    }
    return std::make_unique<AlsaCapture>(pcm, deviceChannels, channels);
}

}  // namespace velmor::platform

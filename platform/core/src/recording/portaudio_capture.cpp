// Real capture devices through PortAudio's blocking reads.
#include <portaudio.h>

#include <algorithm>
#include <vector>

#include "backends/backend.h"
#include "recording/capture_stream.h"
#include "velmor/platform.h"

namespace velmor::platform {

namespace {

// Wraps a started PortAudio input stream. When the device was opened with the requested channel
// count, reads go straight into the caller's buffer; otherwise they go through a mono buffer that
// is copied to both sides.
class PortAudioCapture final : public CaptureStream {
public:
    PortAudioCapture(PaStream *stream, uint32_t deviceChannels, uint32_t channels)
        : stream_(stream), deviceChannels_(deviceChannels), channels_(channels) {}
    // Aborting drops any pending input instead of waiting for it, and then the stream is closed.
    ~PortAudioCapture() override {
        Pa_AbortStream(stream_);
        Pa_CloseStream(stream_);
    }

    int32_t read(float *out, uint32_t frames) override {
        if (deviceChannels_ == channels_) return readDevice(out, frames);
        // A mono device recorded in stereo: both sides hear it.
        mono_.resize(frames);
        const int32_t error = readDevice(mono_.data(), frames);
        if (error != VP_OK) return error;
        // Copies frame i's one sample into both interleaved slots, so mono_[3] fills out[6] and
        // out[7].
        for (uint32_t i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = mono_[i];
        return VP_OK;
    }

private:
    int32_t readDevice(float *out, uint32_t frames) {
        const PaError err = Pa_ReadStream(stream_, out, frames);
        // An overflow lost a few frames; the recording goes on. Anything else: the device is gone.
        return err == paNoError || err == paInputOverflowed ? VP_OK : VP_ERROR_DEVICE;
    }

    PaStream *const stream_;
    const uint32_t deviceChannels_, channels_;
    // Kept between reads and resized to each requested block.
    std::vector<float> mono_;
};

}  // namespace

std::unique_ptr<CaptureStream> openPortAudioCapture(const CaptureEntry &entry, uint32_t rate, uint32_t channels,
                                                    int32_t *error) {
    const PaDeviceInfo *info = portAudioReady() ? Pa_GetDeviceInfo(entry.paIndex) : nullptr;
    if (!info || info->maxInputChannels < 1) {
        *error = VP_ERROR_DEVICE;
        return nullptr;
    }
    // Asks for no more channels than the device offers. A stereo request on a one-channel device
    // opens it as mono, and read() widens the data.
    const auto deviceChannels = std::min<uint32_t>(channels, static_cast<uint32_t>(info->maxInputChannels));
    PaStreamParameters in{};
    in.device = entry.paIndex;
    in.channelCount = static_cast<int>(deviceChannels);
    in.sampleFormat = paFloat32;
    in.suggestedLatency = info->defaultHighInputLatency;
    PaStream *stream = nullptr;
    // Each buffer holds 10 ms of audio, with a minimum of 1 frame; 48000 Hz gives 480 frames.
    const auto block = std::max<unsigned long>(1, rate / 100);
    PaError err = Pa_OpenStream(&stream, &in, nullptr, rate, block, paClipOff, nullptr, nullptr);
    // A stream that opened but failed to start is closed here, and err then holds the start
    // failure.
    if (err == paNoError && (err = Pa_StartStream(stream)) != paNoError) Pa_CloseStream(stream);
    if (err != paNoError) {
        *error = err == paInvalidSampleRate ? VP_ERROR_FORMAT : VP_ERROR_DRIVER;
        return nullptr;
    }
    return std::make_unique<PortAudioCapture>(stream, deviceChannels, channels);
}

}  // namespace velmor::platform

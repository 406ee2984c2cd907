// Virtual inputs: a WAV file delivered in a loop in real time, as a capture device would deliver
// what it hears. The file is read as it goes (libsndfile) and resampled linearly when its rate is
// not the recording's. Removing the file unplugs the device: the next reads fail.
#include <sndfile.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>
#include <vector>

#include "recording/capture_stream.h"
#include "velmor/platform.h"

namespace velmor::platform {

namespace {

using Clock = std::chrono::steady_clock;

class VirtualCapture final : public CaptureStream {
public:
    VirtualCapture(std::string path, SNDFILE *file, const SF_INFO &info, uint32_t rate, uint32_t channels)
        : path_(std::move(path)), file_(file), fileChannels_(static_cast<uint32_t>(info.channels)), channels_(channels),
          step_(static_cast<double>(info.samplerate) / rate), chunk_(kChunkFrames * fileChannels_),
          period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate))) {
        prev_ = nextFileFrame();
        next_ = nextFileFrame();
        due_ = nextCheck_ = Clock::now();
    }
    ~VirtualCapture() override { sf_close(file_); }

    int32_t read(float *out, uint32_t frames) override {
        due_ += period_ * frames;
        std::this_thread::sleep_until(due_);
        const auto now = Clock::now();
        // Not scheduled for a while: the clock slips rather than delivering a burst.
        if (now - due_ > period_ * frames * 2) due_ = now;
        if (now >= nextCheck_) {
            struct stat st {};
            if (stat(path_.c_str(), &st) != 0) return VP_ERROR_DEVICE;
            nextCheck_ = now + std::chrono::milliseconds(100);
        }
        for (uint32_t i = 0; i < frames; ++i) writeFrame(out + static_cast<size_t>(i) * channels_);
        return VP_OK;
    }

private:
    static constexpr uint32_t kChunkFrames = 1024;

    struct Frame {
        float left = 0, right = 0;
    };

    void writeFrame(float *out) {
        while (phase_ >= 1.0) {
            prev_ = next_;
            next_ = nextFileFrame();
            phase_ -= 1.0;
        }
        const auto t = static_cast<float>(phase_);
        const float left = prev_.left + (next_.left - prev_.left) * t;
        const float right = prev_.right + (next_.right - prev_.right) * t;
        if (channels_ == 1) {
            out[0] = (left + right) * 0.5f;
        } else {
            out[0] = left;
            out[1] = right;
        }
        phase_ += step_;
    }

    // The next frame of the file, from its start again after its end.
    Frame nextFileFrame() {
        if (chunkPos_ == chunkFrames_) {
            sf_count_t got = sf_readf_float(file_, chunk_.data(), kChunkFrames);
            if (got <= 0) {
                sf_seek(file_, 0, SEEK_SET);
                got = sf_readf_float(file_, chunk_.data(), kChunkFrames);
            }
            chunkFrames_ = got > 0 ? static_cast<uint32_t>(got) : 0;
            chunkPos_ = 0;
            if (chunkFrames_ == 0) return {};
        }
        const float *f = &chunk_[static_cast<size_t>(chunkPos_++) * fileChannels_];
        return {f[0], fileChannels_ > 1 ? f[1] : f[0]};
    }

    const std::string path_;
    SNDFILE *const file_;
    const uint32_t fileChannels_, channels_;
    const double step_;
    std::vector<float> chunk_;
    uint32_t chunkFrames_ = 0, chunkPos_ = 0;
    Frame prev_, next_;
    double phase_ = 0;
    const Clock::duration period_;  // of one frame
    Clock::time_point due_, nextCheck_;
};

}  // namespace

std::unique_ptr<CaptureStream> openVirtualCapture(const CaptureEntry &entry, uint32_t rate, uint32_t channels,
                                                  int32_t *error) {
    SF_INFO info{};
    SNDFILE *file = sf_open(entry.path.c_str(), SFM_READ, &info);
    if (!file) {
        *error = VP_ERROR_DEVICE;  // the file is the device: without it there is nothing to record
        return nullptr;
    }
    if (info.frames <= 0 || info.channels < 1 || info.samplerate <= 0) {
        sf_close(file);
        *error = VP_ERROR_EMPTY;
        return nullptr;
    }
    return std::make_unique<VirtualCapture>(entry.path, file, info, rate, channels);
}

}  // namespace velmor::platform

// Turns decoded FFmpeg frames of any sample format, layout or rate into interleaved float at
// the stream's opening rate and channel count.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

struct AVFrame;
struct SwrContext;

namespace velmor::platform::ext {

class FrameConverter {
public:
    FrameConverter(int rate, int channels) : rate_(rate), channels_(channels) {}
    ~FrameConverter();
    FrameConverter(const FrameConverter &) = delete;
    FrameConverter &operator=(const FrameConverter &) = delete;

    // Appends the frame's samples to `out`. False when the frame cannot be converted.
    bool convert(const AVFrame &frame, std::vector<float> &out);
    // Appends what the resampler still holds at the end of the stream.
    void drain(std::vector<float> &out);

private:
    bool configureFor(const AVFrame &frame);

    int rate_;
    int channels_;
    SwrContext *swr_ = nullptr;
    // The input format swr_ was set up for.
    int inFormat_ = -1;
    int inRate_ = 0;
    AVChannelLayout inLayout_{};
};

}  // namespace velmor::platform::ext

/*
 * Converts each decoded frame through a libswresample context that is rebuilt only when a frame's
 * sample format, rate or channel layout differs from the previous frame's, so a stream that
 * changes format midway keeps converting. The output rate and channel count stay fixed. drain
 * belongs after the last convert.
 */
#include "frame_converter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

namespace velmor::platform::ext {

FrameConverter::~FrameConverter() {
    swr_free(&swr_);
    av_channel_layout_uninit(&inLayout_);
}

bool FrameConverter::configureFor(const AVFrame &frame) {
    if (swr_ && frame.format == inFormat_ && frame.sample_rate == inRate_ &&
        av_channel_layout_compare(&frame.ch_layout, &inLayout_) == 0)
        return true;
    // Tearing down before rebuilding leaves swr_ null if the rebuild fails, so the next frame
    // tries again from scratch.
    swr_free(&swr_);
    av_channel_layout_uninit(&inLayout_);
    AVChannelLayout inLayout{};
    // An unspecified order gives only a channel count, so the default layout for that count is
    // used to map the channels.
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, frame.ch_layout.nb_channels);
    else if (av_channel_layout_copy(&inLayout, &frame.ch_layout) < 0)
        return false;
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, channels_);
    const int status = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_FLT, rate_, &inLayout,
                                           static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    if (status < 0 || swr_init(swr_) < 0) {
        av_channel_layout_uninit(&inLayout);
        swr_free(&swr_);
        return false;
    }
    // inLayout_ now owns the copied layout; the destructor or the next rebuild uninits it.
    inLayout_ = inLayout;
    inFormat_ = frame.format;
    inRate_ = frame.sample_rate;
    return true;
}

bool FrameConverter::convert(const AVFrame &frame, std::vector<float> &out) {
    if (frame.nb_samples <= 0) return true;
    if (!configureFor(frame)) return false;
    // The bound covers this frame plus what the resampler holds. The vector is trimmed to what
    // swr_convert wrote, so a failed call appends nothing.
    const int capacity = swr_get_out_samples(swr_, frame.nb_samples);
    if (capacity < 0) return false;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(capacity) * static_cast<size_t>(channels_));
    auto *dst = reinterpret_cast<uint8_t *>(out.data() + start);
    const int got = swr_convert(swr_, &dst, capacity, const_cast<const uint8_t **>(frame.extended_data), frame.nb_samples);
    out.resize(start + static_cast<size_t>(got > 0 ? got : 0) * static_cast<size_t>(channels_));
    return got >= 0;
}

void FrameConverter::drain(std::vector<float> &out) {
    if (!swr_) return;
    // Zero input asks only for buffered samples; with none held, out is left untouched.
    const int capacity = swr_get_out_samples(swr_, 0);
    if (capacity <= 0) return;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(capacity) * static_cast<size_t>(channels_));
    auto *dst = reinterpret_cast<uint8_t *>(out.data() + start);
    const int got = swr_convert(swr_, &dst, capacity, nullptr, 0);
    out.resize(start + static_cast<size_t>(got > 0 ? got : 0) * static_cast<size_t>(channels_));
}

}  // namespace velmor::platform::ext

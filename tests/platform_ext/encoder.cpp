/*
 * Encodes interleaved float test audio into a file with FFmpeg. encodeWithFfmpeg opens an encoder
 * and an output context, converts each block of samples with libswresample to the encoder's sample
 * format, sends the frames and drains the finished packets into the muxer. Encoding owns every
 * FFmpeg object, and its destructor frees them on every return, failures included. The steps must
 * run in order: the encoder is opened before its parameters are copied to the stream, the header
 * is written before any packet, and the encoder is flushed with a null frame before the trailer is
 * written.
 */
#include "encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <memory>

namespace velmor::test {

namespace {

// Freed in the destructor whether or not the encoding finished. The free functions take null
// pointers, and avio_closep runs only once an output file was opened.
struct Encoding {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    SwrContext *swr = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    ~Encoding() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        swr_free(&swr);
        avcodec_free_context(&codec);
        if (format && format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

// Writes every packet the encoder has ready. EAGAIN (more input needed) and EOF (flush done) both
// count as success. Timestamps are rescaled from the codec's 1/rate base to the stream's base,
// which the muxer may have changed when the header was written.
bool drainPackets(Encoding &e, AVStream *stream) {
    while (true) {
        const int status = avcodec_receive_packet(e.codec, e.packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) return false;
        av_packet_rescale_ts(e.packet, e.codec->time_base, stream->time_base);
        e.packet->stream_index = stream->index;
        if (av_interleaved_write_frame(e.format, e.packet) < 0) return false;
    }
}

}  // namespace

bool encodeWithFfmpeg(const std::filesystem::path &path, const Audio &audio, const std::string &codecName,
                      const std::string &muxer, std::string *why, const std::map<std::string, std::string> &metadata) {
    Encoding e;
    const AVCodec *encoder = avcodec_find_encoder_by_name(codecName.c_str());
    // The comma expression stores the reason and returns false in one statement.
    if (!encoder) return *why = "no " + codecName + " encoder", false;
    if (avformat_alloc_output_context2(&e.format, nullptr, muxer.c_str(), path.c_str()) < 0)
        return *why = "no " + muxer + " muxer", false;
    e.codec = avcodec_alloc_context3(encoder);
    e.codec->sample_rate = audio.rate;
    av_channel_layout_default(&e.codec->ch_layout, audio.channels);
    // Uses the encoder's first listed sample format, or planar float if it lists none.
    e.codec->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    e.codec->bit_rate = 160000;
    e.codec->time_base = AVRational{1, audio.rate};
    // Lets encoders marked experimental open as well.
    e.codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    // Containers that want a global header (codec data in the header, not in each packet) ask for
    // it through this flag.
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.codec, encoder, nullptr) < 0) return *why = "cannot open " + codecName, false;
    for (const auto &[key, value] : metadata) av_dict_set(&e.format->metadata, key.c_str(), value.c_str(), 0);
    AVStream *stream = avformat_new_stream(e.format, nullptr);
    avcodec_parameters_from_context(stream->codecpar, e.codec);
    stream->time_base = e.codec->time_base;
    // The header is written after the stream parameters are copied from the opened encoder, and it
    // may replace the stream's time base.
    if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(e.format, nullptr) < 0)
        return *why = "cannot write " + path.string(), false;

    AVChannelLayout layout{};
    av_channel_layout_default(&layout, audio.channels);
    // Converts interleaved float in the default layout for audio.channels into the encoder's
    // layout and format. The rate is the same on both sides, so only the format changes.
    swr_alloc_set_opts2(&e.swr, &e.codec->ch_layout, e.codec->sample_fmt, audio.rate, &layout, AV_SAMPLE_FMT_FLT,
                        audio.rate, 0, nullptr);
    if (!e.swr || swr_init(e.swr) < 0) return *why = "cannot convert", false;
    // frame_size 0 means the encoder accepts any frame length, and 4096 is used then.
    const int frameSize = e.codec->frame_size > 0 ? e.codec->frame_size : 4096;
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    int64_t done = 0;
    // Encoders without small-last-frame support get a last frame padded with silence.
    const bool padLast = e.codec->frame_size > 0 && !(encoder->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    while (done < audio.frames()) {
        // For example, 44100 frames with frameSize 1024 give 43 full frames and a last count of
        // 44100 - 44032 = 68.
        const int count = static_cast<int>(std::min<int64_t>(frameSize, audio.frames() - done));
        av_frame_unref(e.frame);
        e.frame->nb_samples = padLast ? frameSize : count;
        e.frame->format = e.codec->sample_fmt;
        e.frame->sample_rate = audio.rate;
        av_channel_layout_copy(&e.frame->ch_layout, &e.codec->ch_layout);
        if (av_frame_get_buffer(e.frame, 0) < 0) return *why = "out of memory", false;
        // Input is interleaved, so frame done starts at float index done * channels.
        const auto *in = reinterpret_cast<const uint8_t *>(audio.samples.data() + done * audio.channels);
        swr_convert(e.swr, e.frame->data, count, &in, count);
        // Fills the padded tail with silence, for example 1024 - 68 = 956 samples in the last
        // frame above.
        if (e.frame->nb_samples > count)
            av_samples_set_silence(e.frame->data, count, e.frame->nb_samples - count, audio.channels, e.codec->sample_fmt);
        // pts counts samples, which matches the codec time base of 1/rate.
        e.frame->pts = done;
        if (avcodec_send_frame(e.codec, e.frame) < 0 || !drainPackets(e, stream)) return *why = "encoding failed", false;
        done += count;
    }
    // A null frame puts the encoder in draining mode, so the drainPackets call that follows runs
    // until EOF.
    avcodec_send_frame(e.codec, nullptr);
    if (!drainPackets(e, stream) || av_write_trailer(e.format) < 0) return *why = "cannot finish " + path.string(), false;
    return true;
}

}  // namespace velmor::test

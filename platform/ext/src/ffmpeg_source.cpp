#include "ffmpeg_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "avio_input.h"
#include "frame_converter.h"
#include "sample_timeline.h"
#include "mono_downmix.h"

namespace velmor::platform::ext {

namespace {

// Containers this library plays; everything else belongs to the core's decoders or to nobody.
// Keeping the list short also keeps FFmpeg's probe from taking random bytes for some raw format.
constexpr const char *kContainers = "asf,mov,aac,ac3,eac3,wv,ogg,matroska,mpeg,mpegts";

// Frames decoded before a seek target and thrown away, so the decoder's overlap and
// bit reservoir are primed when the target frame comes out.
constexpr int64_t kSeekPrerollFrames = 8192;
constexpr int kSeekAttempts = 4;

void quietLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct FormatCloser {
    void operator()(AVFormatContext *format) const { avformat_close_input(&format); }
};
struct CodecFreer {
    void operator()(AVCodecContext *codec) const { avcodec_free_context(&codec); }
};
struct FrameFreer {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

bool isWindowsMedia(AVCodecID codec) {
    switch (codec) {
    case AV_CODEC_ID_WMAV1:
    case AV_CODEC_ID_WMAV2:
    case AV_CODEC_ID_WMAPRO:
    case AV_CODEC_ID_WMALOSSLESS:
    case AV_CODEC_ID_WMAVOICE: return true;
    default: return false;
    }
}

class FfmpegSource final : public Source {
public:
    FfmpegSource(std::unique_ptr<AvioInput> input, bool systemStreamAllowed)
        : input_(std::move(input)), systemStreamAllowed_(systemStreamAllowed) {}

    // Returns VP_OK or the error code.
    int32_t open();

    uint32_t sampleRate() const override { return static_cast<uint32_t>(rate_); }
    uint32_t channelCount() const override { return static_cast<uint32_t>(channels_); }
    uint32_t channelType() const override { return type_; }
    int64_t lengthFrames() const override { return length_; }
    int64_t read(float *out, int64_t frames) override;
    bool seek(uint64_t frame) override;

private:
    int32_t openDemuxer();
    int32_t openDecoder();
    // Decodes the next frame into pending_ (replacing what is there). False at the end.
    bool decodeMore();
    bool receiveFrame();
    bool feedPacket();
    bool seekFrom(int64_t from);
    bool restart();
    int64_t pendingFrames() const { return static_cast<int64_t>(pending_.size()) / channels_; }

    std::unique_ptr<AvioInput> input_;  // read by format_; declared first so it outlives it
    bool systemStreamAllowed_;          // the bytes start as an MPEG program or transport stream
    std::unique_ptr<AVFormatContext, FormatCloser> format_;
    std::unique_ptr<AVCodecContext, CodecFreer> codec_;
    std::unique_ptr<AVFrame, FrameFreer> frame_{av_frame_alloc()};
    std::unique_ptr<AVPacket, PacketFreer> packet_{av_packet_alloc()};
    std::unique_ptr<FrameConverter> converter_;
    std::unique_ptr<SampleTimeline> timeline_;
    AVStream *stream_ = nullptr;
    int rate_ = 0;
    int channels_ = 0;
    uint32_t type_ = VP_CTYPE_STREAM_EXT;
    int64_t length_ = -1;

    std::vector<float> pending_;  // the last decoded frame, interleaved
    int64_t pendingRead_ = 0;     // frames of pending_ already handed out
    int64_t pendingStart_ = 0;    // timeline frame of pending_[0], -1 when unknown
    bool draining_ = false;       // the demuxer is done; the decoder is being flushed
    bool ended_ = false;
};

int32_t FfmpegSource::openDemuxer() {
    if (!frame_ || !packet_) return VP_ERROR_MEM;
    AVFormatContext *format = avformat_alloc_context();
    if (!format) return VP_ERROR_MEM;
    format->pb = input_->context();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->format_whitelist = av_strdup(kContainers);
    if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) return VP_ERROR_FILEFORM;  // frees format
    format_.reset(format);
    const std::string demuxer = format->iformat->name;
    if ((demuxer == "mpeg" || demuxer == "mpegts") && !systemStreamAllowed_) return VP_ERROR_FILEFORM;
    if (avformat_find_stream_info(format, nullptr) < 0) return VP_ERROR_FILEFORM;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) return VP_ERROR_FILEFORM;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != index) format->streams[i]->discard = AVDISCARD_ALL;
    stream_ = format->streams[index];
    return VP_OK;
}

int32_t FfmpegSource::openDecoder() {
    const AVCodec *decoder = avcodec_find_decoder(stream_->codecpar->codec_id);
    if (!decoder) return VP_ERROR_FORMAT;
    codec_.reset(avcodec_alloc_context3(decoder));
    if (!codec_) return VP_ERROR_MEM;
    if (avcodec_parameters_to_context(codec_.get(), stream_->codecpar) < 0) return VP_ERROR_FORMAT;
    codec_->thread_count = 1;  // one stream, one core
    codec_->pkt_timebase = stream_->time_base;
    if (avcodec_open2(codec_.get(), decoder, nullptr) < 0) return VP_ERROR_FORMAT;
    rate_ = codec_->sample_rate;
    channels_ = codec_->ch_layout.nb_channels;
    if (rate_ <= 0 || channels_ <= 0) return VP_ERROR_FORMAT;
    type_ = isWindowsMedia(codec_->codec_id) ? VP_CTYPE_STREAM_WMA : VP_CTYPE_STREAM_EXT;
    converter_ = std::make_unique<FrameConverter>(rate_, channels_);
    return VP_OK;
}

int32_t FfmpegSource::open() {
    int32_t status = openDemuxer();
    if (status == VP_OK) status = openDecoder();
    if (status != VP_OK) return status;
    const int64_t startTime = stream_->start_time == AV_NOPTS_VALUE ? 0 : stream_->start_time;
    timeline_ = std::make_unique<SampleTimeline>(stream_->time_base, startTime, rate_);
    // The first frame anchors the timeline (and shows the stream really decodes); it stays
    // pending for the first read.
    if (!decodeMore()) return VP_ERROR_FILEFORM;
    const AVRational perFrame{1, rate_};
    if (stream_->duration != AV_NOPTS_VALUE && stream_->duration > 0)
        length_ = av_rescale_q(stream_->duration, stream_->time_base, perFrame);
    else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        length_ = av_rescale_q(format_->duration, AVRational{1, AV_TIME_BASE}, perFrame);
    return VP_OK;
}

bool FfmpegSource::feedPacket() {
    while (true) {
        const int status = av_read_frame(format_.get(), packet_.get());
        if (status < 0) {  // end of the data (or a read error): flush the decoder
            draining_ = true;
            avcodec_send_packet(codec_.get(), nullptr);
            return true;
        }
        const bool ours = packet_->stream_index == stream_->index;
        const int sent = ours ? avcodec_send_packet(codec_.get(), packet_.get()) : 0;
        av_packet_unref(packet_.get());
        if (ours && sent == 0) return true;
        // A packet the decoder refuses (corrupt data) is skipped.
    }
}

bool FfmpegSource::receiveFrame() {
    while (true) {
        const int status = avcodec_receive_frame(codec_.get(), frame_.get());
        if (status == 0) return true;
        if (status == AVERROR(EAGAIN) && !draining_) {
            feedPacket();
            continue;
        }
        return false;  // the end, or an error the decoder cannot get past
    }
}

bool FfmpegSource::decodeMore() {
    const int64_t expectedStart = pendingStart_ >= 0 ? pendingStart_ + pendingFrames() : -1;
    pending_.clear();
    pendingRead_ = 0;
    while (!ended_) {
        if (!receiveFrame()) {
            converter_->drain(pending_);
            ended_ = true;
            pendingStart_ = expectedStart;
            return !pending_.empty();
        }
        const int64_t start = timeline_->startOf(frame_->best_effort_timestamp, expectedStart);
        const bool converted = converter_->convert(*frame_, pending_);
        av_frame_unref(frame_.get());
        if (!converted) {
            ended_ = true;
            return false;
        }
        if (!pending_.empty()) {
            pendingStart_ = start;
            return true;
        }
    }
    return false;
}

int64_t FfmpegSource::read(float *out, int64_t frames) {
    int64_t total = 0;
    while (total < frames) {
        if (pendingRead_ >= pendingFrames() && !decodeMore()) break;
        const int64_t count = std::min(frames - total, pendingFrames() - pendingRead_);
        std::copy_n(pending_.begin() + pendingRead_ * channels_, count * channels_, out + total * channels_);
        pendingRead_ += count;
        total += count;
    }
    return total;
}

// Back to the very start, as at open: a seek to time 0 may skip packets that precede it
// (encoder priming) which a straight decode runs through.
bool FfmpegSource::restart() {
    ended_ = true;  // until the stream is open again: a failed restart leaves nothing to read
    format_.reset();
    if (avio_seek(input_->context(), 0, SEEK_SET) != 0) return false;
    if (openDemuxer() != VP_OK || openDecoder() != VP_OK) return false;
    pending_.clear();
    pendingRead_ = 0;
    pendingStart_ = 0;
    draining_ = false;
    ended_ = false;
    return true;
}

bool FfmpegSource::seekFrom(int64_t from) {
    if (from <= 0) return restart();
    if (!format_) return false;  // an earlier restart failed
    ended_ = true;  // until the decoder is ready again
    const int64_t timestamp = timeline_->timestampOf(from);
    if (avformat_seek_file(format_.get(), stream_->index, INT64_MIN, timestamp, timestamp, 0) < 0 &&
        av_seek_frame(format_.get(), stream_->index, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // A fresh decoder rather than a flushed one: some decoders (Opus) come out of a flush in a
    // different state than a new decoder at the same packet, and the timeline must not depend
    // on what was decoded before the seek.
    if (openDecoder() != VP_OK) return false;
    timeline_->lostTrack();
    pending_.clear();
    pendingRead_ = 0;
    pendingStart_ = -1;
    draining_ = false;
    ended_ = false;
    return true;
}

bool FfmpegSource::seek(uint64_t frame) {
    if (length_ >= 0 && frame > static_cast<uint64_t>(length_)) return false;
    const auto target = static_cast<int64_t>(frame);
    int64_t preroll = kSeekPrerollFrames;
    for (int attempt = 0; attempt < kSeekAttempts; ++attempt, preroll *= 4) {
        const int64_t from = attempt == kSeekAttempts - 1 ? 0 : std::max<int64_t>(0, target - preroll);
        if (!seekFrom(from)) return false;
        // Decode up to the target, dropping what lies before it.
        bool landedLate = false;
        while (decodeMore()) {
            if (pendingStart_ < 0) return true;  // nothing places the audio: as close as the demuxer got
            if (pendingStart_ > target) {
                landedLate = true;
                break;
            }
            if (pendingStart_ + pendingFrames() > target) {
                pendingRead_ = target - pendingStart_;
                return true;
            }
        }
        if (!landedLate || from == 0) return true;  // at (or past) the end, or as early as it gets
    }
    return true;
}

// MPEG program and transport streams resync on any start code, so a damaged file would still
// open somewhere in the middle: they are taken only when they start as such streams do.
bool startsLikeMpegSystemStream(const ByteSource &bytes) {
    uint8_t head[189] = {};
    if (!bytes.readAt(0, head, std::min<uint64_t>(sizeof head, bytes.size()))) return false;
    const bool programStream = head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0xBA;
    const bool transportStream = head[0] == 0x47 && head[188] == 0x47;
    return programStream || transportStream;
}

}  // namespace

std::unique_ptr<Source> openFfmpeg(const Input &input, uint32_t flags, int32_t *error) {
    quietLibraryOnce();
    auto bytes = ByteSource::open(input, error);
    if (!bytes) return nullptr;
    const bool systemStreamAllowed = startsLikeMpegSystemStream(*bytes);
    auto avio = AvioInput::create(std::move(bytes));
    if (!avio) {
        *error = VP_ERROR_MEM;
        return nullptr;
    }
    auto source = std::make_unique<FfmpegSource>(std::move(avio), systemStreamAllowed);
    *error = source->open();
    if (*error != VP_OK) return nullptr;
    return applyMonoFlag(std::move(source), flags);
}

}  // namespace velmor::platform::ext

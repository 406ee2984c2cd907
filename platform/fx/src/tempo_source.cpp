#include "tempo_source.h"

namespace velmor::platform::fx {

namespace {

// Decoded ahead of playback: enough to ride over a late decoder thread on a busy machine. A
// change of tempo, rate or pitch while the stream is heard does not wait for it to play: the
// channel makes the sound again from about one device period ahead (takeBack).
constexpr uint64_t kReadAheadMs = 300;

}  // namespace

int64_t DecodingChannelReader::read(float *out, int64_t frames) {
    return readDecodingChannel(channel_, out, frames);
}

std::unique_ptr<TempoSource> TempoSource::create(VpHandle source, int32_t *error) {
    const Source *decoder = channelSource(source);
    if (!decoder) {
        *error = VP_ERROR_HANDLE;
        return nullptr;
    }
    if (decoder->sampleRate() == 0 || !TempoProcessor::canStretch(decoder->channelCount())) {
        *error = VP_ERROR_FORMAT;
        return nullptr;
    }
    return std::unique_ptr<TempoSource>(new TempoSource(source, decoder->sampleRate(), decoder->channelCount(),
                                                        decoder->lengthFrames(), decoder->isModule()));
}

TempoSource::TempoSource(VpHandle source, uint32_t rate, uint32_t channels, int64_t length, bool module)
    : source_(source), rate_(rate), channels_(channels), length_(length), module_(module), controls_(rate),
      reader_(source), processor_(reader_, rate, channels, controls_) {
    // A decoding channel that was read already goes on from where it stands.
    const uint64_t bytes = BASS_ChannelGetPosition(source);
    if (bytes != ~0ull && bytes != 0) processor_.restart(bytes / (uint64_t{channels} * 2));
}

TempoSource::~TempoSource() {
    if (freeSource_.load(std::memory_order_acquire)) freeChannel(source_);
}

int64_t TempoSource::read(float *out, int64_t frames) { return processor_.read(out, frames); }

bool TempoSource::seek(uint64_t frame) {
    const uint64_t bytes = frame * channels_ * 2;
    if (!BASS_ChannelSetPosition(source_, bytes)) return false;
    processor_.restart(frame);
    return true;
}

bool TempoSource::rewind(uint64_t frame) {
    // Nothing of what goes away was heard, so the sound starts again without a fade.
    const uint64_t bytes = frame * channels_ * 2;
    if (!BASS_ChannelSetPosition(source_, bytes)) return false;
    processor_.restart(frame, false);
    return true;
}

bool TempoSource::takeBack(uint64_t /*seekTarget*/, uint64_t framesSinceSeek) {
    // From the kept source frames when they reach back that far, else from the upstream moved.
    if (processor_.takeBack(framesSinceSeek)) return true;
    const uint64_t frame = processor_.sourceFrameAt(framesSinceSeek);
    if (!takeBackDecodingChannel(source_, frame)) return false;
    processor_.takeBackTo(framesSinceSeek, frame);
    return true;
}

const char *TempoSource::tags(uint32_t type) const {
    const Source *decoder = channelSource(source_);
    return decoder ? decoder->tags(type) : nullptr;
}

uint64_t TempoSource::positionOf(uint64_t /*seekTarget*/, uint64_t framesSinceSeek) const {
    // The map starts at the seek target itself (restart), so only the frames since count.
    return processor_.sourceFrameAt(framesSinceSeek);
}

int32_t TempoSource::setAttribute(uint32_t attrib, float value) {
    if (attrib != VP_ATTRIB_TEMPO_QUALITY) return VP_ERROR_ILLTYPE;
    if (value != static_cast<float>(kStandardQuality) && value != static_cast<float>(kHighQuality)) return VP_ERROR_ILLPARAM;
    controls_.setQuality(static_cast<uint32_t>(value));
    return VP_OK;
}

int32_t TempoSource::getAttribute(uint32_t attrib, float *value) const {
    if (attrib != VP_ATTRIB_TEMPO_QUALITY) return VP_ERROR_ILLTYPE;
    *value = static_cast<float>(controls_.quality());
    return VP_OK;
}

uint64_t TempoSource::readAheadFrames() const { return uint64_t{rate_} * kReadAheadMs / 1000; }

}  // namespace velmor::platform::fx

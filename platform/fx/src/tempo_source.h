// A tempo stream as the core sees it: a Source that plays a decoding channel through the
// stretcher. The core makes it a channel like any other (one handle space, one set of channel
// functions); its positions and length are those of the decoding channel it plays.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "frame_reader.h"
#include "tempo_processor.h"
#include "tempo_settings.h"
#include "velmor/source.h"

namespace velmor::platform::fx {

// Pulls float frames from a decoding channel of the core.
class DecodingChannelReader : public FrameReader {
public:
    explicit DecodingChannelReader(VpHandle channel) : channel_(channel) {}
    int64_t read(float *out, int64_t frames) override;

private:
    const VpHandle channel_;
};

// Thread contract: the core calls read/seek on one thread at a time (Source contract);
// `controls()` is used by BASS_FX_TempoSet/Get on caller threads; positionOf on any thread.
class TempoSource : public Source {
public:
    // The source must be a live decoding channel (the caller checked). Null with `*error`
    // set when its format cannot be read.
    static std::unique_ptr<TempoSource> create(VpHandle source, int32_t *error);
    ~TempoSource() override;

    uint32_t sampleRate() const override { return rate_; }
    uint32_t channelCount() const override { return channels_; }
    uint32_t channelType() const override { return VP_CTYPE_STREAM_TEMPO; }
    int64_t read(float *out, int64_t frames) override;
    bool seek(uint64_t frame) override;
    bool rewind(uint64_t frame) override;
    bool takeBack(uint64_t seekTarget, uint64_t framesSinceSeek) override;
    int64_t lengthFrames() const override { return length_; }
    const char *tags(uint32_t type) const override;
    bool isModule() const override { return module_; }
    uint64_t positionOf(uint64_t seekTarget, uint64_t framesSinceSeek) const override;
    uint64_t readAheadFrames() const override;
    int32_t setAttribute(uint32_t attrib, float value) override;
    int32_t getAttribute(uint32_t attrib, float *value) const override;
    VpHandle upstreamChannel() const override { return source_; }

    TempoControls &controls() { return controls_; }
    VpHandle sourceHandle() const { return source_; }
    // From now on, freeing the tempo stream frees its source too.
    void freeSourceWithStream() { freeSource_.store(true, std::memory_order_release); }

private:
    TempoSource(VpHandle source, uint32_t rate, uint32_t channels, int64_t length, bool module);

    const VpHandle source_;
    const uint32_t rate_;
    const uint32_t channels_;
    const int64_t length_;
    const bool module_;
    std::atomic<bool> freeSource_{false};
    TempoControls controls_;
    DecodingChannelReader reader_;
    TempoProcessor processor_;
};

}  // namespace velmor::platform::fx

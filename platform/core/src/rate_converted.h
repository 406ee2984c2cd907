// A source played on a device of another rate, converted to the device's rate on the decoder
// thread by libsoxr's high-quality filter: images of the source's spectrum stay far below
// hearing, where the mixer's interpolation alone would leave them at -25 to -40 dB. The mixer's
// interpolation is then left only with the rate attribute's departures from the source's rate.
// Positions and lengths stay on the source's own timeline. It reads the channel's source, which
// stays the channel's own (the libraries that made it still find it as they made it).
#pragma once

#include <memory>
#include <vector>

#include <soxr.h>

#include "velmor/source.h"

namespace velmor::platform {

class RateConverted final : public Source {
public:
    RateConverted(Source &inner, uint32_t outRate);
    ~RateConverted() override;
    RateConverted(const RateConverted &) = delete;
    RateConverted &operator=(const RateConverted &) = delete;

    // The source's own rate: positions, lengths and the rate attribute are counted in it.
    uint32_t sampleRate() const override { return inner_.sampleRate(); }
    uint32_t channelCount() const override { return inner_.channelCount(); }
    uint32_t channelType() const override { return inner_.channelType(); }
    // Frames at the device's rate.
    int64_t read(float *out, int64_t frames) override;
    bool seek(uint64_t frame) override { return restartedIf(inner_.seek(frame)); }
    bool rewind(uint64_t frame) override { return restartedIf(inner_.rewind(frame)); }
    bool takeBack(uint64_t seekTarget, uint64_t framesSinceSeek) override {
        return restartedIf(inner_.takeBack(seekTarget, innerFrames(framesSinceSeek)));
    }
    int64_t lengthFrames() const override { return inner_.lengthFrames(); }
    const char *tags(uint32_t type) const override { return inner_.tags(type); }
    bool isModule() const override { return inner_.isModule(); }
    // Rounded: the filter makes round(n * outRate / inRate) frames of n, so a sound played at a
    // higher rate comes back to its exact frame count at its end.
    uint64_t positionOf(uint64_t seekTarget, uint64_t framesSinceSeek) const override {
        return inner_.positionOf(seekTarget, innerFrames(framesSinceSeek));
    }
    int32_t setAttribute(uint32_t attrib, float value) override { return inner_.setAttribute(attrib, value); }
    int32_t getAttribute(uint32_t attrib, float *value) const override { return inner_.getAttribute(attrib, value); }
    bool stalled() const override { return inner_.stalled(); }
    bool downloaded() const override { return inner_.downloaded(); }
    void setFlags(uint32_t flags) override { inner_.setFlags(flags); }
    uint64_t readAheadFrames() const override { return inner_.readAheadFrames() * outRate_ / inRate_; }

private:
    uint64_t innerFrames(uint64_t frames) const { return (frames * inRate_ + outRate_ / 2) / outRate_; }
    // After the inner source moved: the filter starts empty.
    bool restartedIf(bool moved);
    // Tops up the input block; false when the inner source has nothing now (stalled).
    bool refill();

    Source &inner_;
    const uint64_t inRate_, outRate_;
    const uint32_t channels_;
    soxr_t soxr_ = nullptr;
    std::vector<float> input_;  // the inner source's frames not yet taken by the filter
    size_t inputAt_ = 0, inputHeld_ = 0;
    bool innerEnded_ = false, innerFailed_ = false;
};

// What to read of `source` for a device of `deviceRate`: a conversion when the rates differ,
// null when the source plays at the device's rate as it is.
std::unique_ptr<Source> convertedFor(Source &source, uint32_t deviceRate);

}  // namespace velmor::platform

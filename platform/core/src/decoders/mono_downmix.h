// Wraps a Source and averages its channels into one (the mono creation flag).
#pragma once

#include <memory>
#include <vector>

#include "velmor/source.h"

namespace velmor::platform {

class MonoDownmix final : public Source {
public:
    explicit MonoDownmix(std::unique_ptr<Source> inner) : inner_(std::move(inner)) {}

    uint32_t sampleRate() const override { return inner_->sampleRate(); }
    uint32_t channelCount() const override { return 1; }
    uint32_t channelType() const override { return inner_->channelType(); }
    int64_t read(float *out, int64_t frames) override;
    bool seek(uint64_t frame) override { return inner_->seek(frame); }
    bool rewind(uint64_t frame) override { return inner_->rewind(frame); }
    bool takeBack(uint64_t seekTarget, uint64_t framesSinceSeek) override {
        return inner_->takeBack(seekTarget, framesSinceSeek);
    }
    int64_t lengthFrames() const override { return inner_->lengthFrames(); }
    const char *tags(uint32_t type) const override { return inner_->tags(type); }
    bool isModule() const override { return inner_->isModule(); }
    uint64_t positionOf(uint64_t seekTarget, uint64_t framesSinceSeek) const override {
        return inner_->positionOf(seekTarget, framesSinceSeek);
    }
    bool stalled() const override { return inner_->stalled(); }
    void setFlags(uint32_t flags) override { inner_->setFlags(flags); }

private:
    std::unique_ptr<Source> inner_;
    std::vector<float> scratch_;  // the inner source's interleaved frames, reused between reads
};

// Wraps `source` when `flags` ask for mono and it has more than one channel.
std::unique_ptr<Source> applyMonoFlag(std::unique_ptr<Source> source, uint32_t flags);

}  // namespace velmor::platform

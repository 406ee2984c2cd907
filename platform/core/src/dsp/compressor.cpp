// Compressor: a peak follower (falling at the release time) sets the gain that reduces the
// level above the threshold by the ratio; the gain moves there at the attack time when it
// falls and at the release time when it recovers; the sound itself is delayed by the pre-delay, so the gain
// can act before a sudden peak is heard. The gain after compression is added last.
#include <algorithm>
#include <cmath>
#include <vector>

#include "blocks.h"
#include "effect.h"

namespace velmor::platform::dsp {
namespace {

constexpr float kMaxPredelayMs = 4.0f;

class Compressor final : public EffectWith<CompressorParams> {
public:
    Compressor(uint32_t rate, uint32_t channels)
        : EffectWith(compressorDefaults()), rate_(rate), channels_(channels), glide_(glideCoefficient(rate)),
          lines_(channels, DelayLine(static_cast<size_t>(kMaxPredelayMs * rate / 1000.0f) + 2)) {
        apply(params());
    }

    void run(float *samples, uint32_t frames) noexcept override {
        for (uint32_t i = 0; i < frames; ++i) {
            float *frame = samples + static_cast<size_t>(i) * channels_;
            float peak = 0.0f;
            for (uint32_t c = 0; c < channels_; ++c) peak = std::max(peak, std::fabs(frame[c]));
            envelope_ = std::max(peak, envelope_ * fall_);
            const float target = reduction(envelope_);
            gain_ += (target - gain_) * (target < gain_ ? attack_ : release_);
            const float gain = gain_ * makeup_.next(glide_);
            const float predelay = predelay_.next(glide_);
            for (uint32_t c = 0; c < channels_; ++c) {
                lines_[c].write(frame[c]);
                frame[c] = lines_[c].read(predelay) * gain;
            }
        }
    }

private:
    void settle() override {
        makeup_.jump(makeup_.target());
        predelay_.jump(predelay_.target());
    }

    bool accepts(const CompressorParams &p) const override { return valid(p); }

    void apply(const CompressorParams &p) override {
        const auto coefficient = [&](float ms) { return 1.0f - std::exp(-1000.0f / (ms * static_cast<float>(rate_))); };
        attack_ = coefficient(p.attack);
        release_ = coefficient(p.release);
        fall_ = 1.0f - release_;
        threshold_ = p.threshold;
        slope_ = 1.0f - 1.0f / p.ratio;
        makeup_.setTarget(fromDb(p.gain));
        predelay_.setTarget(p.predelay * static_cast<float>(rate_) / 1000.0f);
    }

    // Gain for an envelope level: above the threshold the excess is divided by the ratio.
    float reduction(float level) const {
        if (level <= 1e-9f) return 1.0f;
        const float db = 20.0f * std::log10(level);
        return db > threshold_ ? fromDb(-(db - threshold_) * slope_) : 1.0f;
    }

    const uint32_t rate_, channels_;
    const float glide_;
    std::vector<DelayLine> lines_;
    Smoothed makeup_, predelay_;
    float attack_ = 0, release_ = 0, fall_ = 0, threshold_ = 0, slope_ = 0, envelope_ = 0, gain_ = 1;
};

}  // namespace

std::unique_ptr<Effect> makeCompressor(uint32_t rate, uint32_t channels) {
    return std::make_unique<Compressor>(rate, channels);
}

}  // namespace velmor::platform::dsp

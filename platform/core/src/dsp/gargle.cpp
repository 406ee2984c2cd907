// Gargle: the amplitude rises and falls at the set rate, in a triangle or a square.
#include <cmath>

#include "blocks.h"
#include "effect.h"

namespace velmor::platform::dsp {
namespace {

class Gargle final : public EffectWith<GargleParams> {
public:
    Gargle(uint32_t rate, uint32_t channels) : EffectWith(gargleDefaults()), rate_(rate), channels_(channels) {
        apply(params());
    }

    void run(float *samples, uint32_t frames) noexcept override {
        const float step = static_cast<float>(rateHz_) / static_cast<float>(rate_);
        for (uint32_t i = 0; i < frames; ++i) {
            // Triangle 0 -> 1 -> 0 per cycle; the square is 1 in the first half and 0 after.
            const float level = square_ ? (cycle_ < 0.5f ? 1.0f : 0.0f) : 1.0f - std::fabs(2.0f * cycle_ - 1.0f);
            float *frame = samples + static_cast<size_t>(i) * channels_;
            for (uint32_t c = 0; c < channels_; ++c) frame[c] *= level;
            cycle_ += step;
            while (cycle_ >= 1.0f) cycle_ -= 1.0f;  // exact, as the floor it stands for, and cheaper
        }
    }

private:
    bool accepts(const GargleParams &p) const override { return valid(p); }

    void apply(const GargleParams &p) override {
        rateHz_ = p.rateHz;
        square_ = p.waveShape == 1;
    }

    const uint32_t rate_, channels_;
    uint32_t rateHz_ = 0;
    bool square_ = false;
    float cycle_ = 0;
};

}  // namespace

std::unique_ptr<Effect> makeGargle(uint32_t rate, uint32_t channels) {
    return std::make_unique<Gargle>(rate, channels);
}

}  // namespace velmor::platform::dsp

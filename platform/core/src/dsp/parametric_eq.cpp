// Parametric equalizer: one peaking band. A change glides the band's gain, centre and width,
// recomputing the filter every few samples, so the change is smooth.
#include <vector>

#include "blocks.h"
#include "effect.h"

namespace velmor::platform::dsp {
namespace {

constexpr uint32_t kRecompute = 16;  // samples between filter updates while gliding

class ParamEq final : public EffectWith<ParamEqParams> {
public:
    ParamEq(uint32_t rate, uint32_t channels)
        : EffectWith(paramEqDefaults()), rate_(rate), channels_(channels),
          glide_(1.0f - std::pow(1.0f - glideCoefficient(rate), static_cast<float>(kRecompute))), state_(channels) {
        apply(params());
    }

    void run(float *samples, uint32_t frames) noexcept override {
        uint32_t i = 0;
        for (; gliding_ && i < frames; ++i) {
            if (++sinceUpdate_ >= kRecompute) update();
            float *frame = samples + static_cast<size_t>(i) * channels_;
            for (uint32_t c = 0; c < channels_; ++c) frame[c] = step(filter_, state_[c], frame[c]);
        }
        if (i == frames) return;
        // Settled. Two sides in one loop: their recursions run side by side.
        const Biquad f = filter_;
        if (channels_ == 2) {
            History l = state_[0], r = state_[1];
            for (float *v = samples + 2 * static_cast<size_t>(i), *end = samples + 2 * static_cast<size_t>(frames); v < end; v += 2) {
                v[0] = step(f, l, v[0]);
                v[1] = step(f, r, v[1]);
            }
            state_[0] = l;
            state_[1] = r;
            return;
        }
        for (; i < frames; ++i) {
            float *frame = samples + static_cast<size_t>(i) * channels_;
            for (uint32_t c = 0; c < channels_; ++c) frame[c] = step(f, state_[c], frame[c]);
        }
    }

private:
    // Direct form I: the output feeds back through one multiply-add, the shortest recursion.
    struct History {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    static float step(const Biquad &f, History &h, float x) {
        const float y = f.b0 * x + f.b1 * h.x1 + f.b2 * h.x2 - f.a2 * h.y2 - f.a1 * h.y1;
        h.x2 = h.x1;
        h.x1 = x;
        h.y2 = h.y1;
        h.y1 = y;
        return y;
    }

    void settle() override {
        centre_.jump(centre_.target());
        octaves_.jump(octaves_.target());
        gain_.jump(gain_.target());
        update();
    }

    bool accepts(const ParamEqParams &p) const override { return valid(p, rate_); }

    void apply(const ParamEqParams &p) override {
        centre_.setTarget(p.center);
        octaves_.setTarget(p.bandwidth / 12.0f);
        gain_.setTarget(p.gain);
        gliding_ = true;
    }

    void update() {
        sinceUpdate_ = 0;
        const float centre = centre_.next(glide_), octaves = octaves_.next(glide_), gain = gain_.next(glide_);
        filter_ = Biquad::peaking(centre, octaves, gain, rate_);
        gliding_ = centre != centre_.target() || octaves != octaves_.target() || gain != gain_.target();
    }

    const uint32_t rate_, channels_;
    const float glide_;
    Smoothed centre_, octaves_, gain_;
    Biquad filter_;
    std::vector<History> state_;
    bool gliding_ = false;
    uint32_t sinceUpdate_ = 0;
};

}  // namespace

std::unique_ptr<Effect> makeParamEq(uint32_t rate, uint32_t channels) {
    return std::make_unique<ParamEq>(rate, channels);
}

}  // namespace velmor::platform::dsp

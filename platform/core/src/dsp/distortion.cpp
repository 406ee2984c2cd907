// Distortion: a low-pass before the drive, a soft clipper whose drive grows with the edge, a
// band around the post-EQ centre lifted to colour the harmonics, and the output gain.
#include <cmath>
#include <vector>

#include "blocks.h"
#include "effect.h"

namespace velmor::platform::dsp {
namespace {

class Distortion final : public EffectWith<DistortionParams> {
public:
    Distortion(uint32_t rate, uint32_t channels)
        : EffectWith(distortionDefaults()), rate_(rate), channels_(channels), glide_(glideCoefficient(rate)),
          state_(4 * channels) {
        apply(params());
    }

    void run(float *samples, uint32_t frames) noexcept override {
        for (uint32_t i = 0; i < frames; ++i) {
            float *frame = samples + static_cast<size_t>(i) * channels_;
            const float gain = gain_.next(glide_), drive = drive_.next(glide_);
            if (drive != normFor_) {
                normFor_ = drive;
                norm_ = 1.0f / std::tanh(drive);
            }
            const float norm = norm_;
            for (uint32_t c = 0; c < channels_; ++c) {
                float *z = &state_[4 * c];
                const float shaped = std::tanh(drive * lowPass_.process(frame[c], z[0], z[1])) * norm;
                frame[c] = (shaped + postEq_.process(shaped, z[2], z[3])) * gain;
            }
        }
    }

private:
    void settle() override {
        gain_.jump(gain_.target());
        drive_.jump(drive_.target());
    }

    bool accepts(const DistortionParams &p) const override { return valid(p); }

    void apply(const DistortionParams &p) override {
        gain_.setTarget(fromDb(p.gain));
        drive_.setTarget(0.1f + p.edge / 100.0f * 20.0f);
        lowPass_ = Biquad::lowPass(p.preLowpassCutoff, rate_);
        postEq_ = Biquad::bandPass(p.postEqCenter, p.postEqBandwidth, rate_);
    }

    const uint32_t rate_, channels_;
    const float glide_;
    std::vector<float> state_;
    Smoothed gain_, drive_;
    Biquad lowPass_, postEq_;
    float normFor_ = 0, norm_ = 1;  // 1 / tanh(drive) for the drive it was made for
};

}  // namespace

std::unique_ptr<Effect> makeDistortion(uint32_t rate, uint32_t channels) {
    return std::make_unique<Distortion>(rate, channels);
}

}  // namespace velmor::platform::dsp

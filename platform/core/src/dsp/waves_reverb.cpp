// The music reverb: the sound at its input gain plus the network's tail at the reverb mix;
// the reverb time is the decay to -60 dB and the high-frequency ratio shortens the highs.
#include <vector>

#include "blocks.h"
#include "effect.h"
#include "fdn_reverb.h"

namespace velmor::platform::dsp {
namespace {

class WavesReverb final : public EffectWith<WavesReverbParams> {
public:
    WavesReverb(uint32_t rate, uint32_t channels)
        : EffectWith(wavesReverbDefaults()), channels_(channels), glide_(glideCoefficient(rate)), fdn_(rate) {
        fdn_.setDiffusion(1.0f);
        apply(params());
    }

    void run(float *samples, uint32_t frames) noexcept override {
        const float share = 1.0f / static_cast<float>(channels_);
        for (uint32_t i = 0; i < frames; ++i) {
            float *frame = samples + static_cast<size_t>(i) * channels_;
            const float inGain = inGain_.next(glide_), mix = mix_.next(glide_);
            float sum = 0.0f;
            for (uint32_t c = 0; c < channels_; ++c) sum += frame[c];
            float wet[2];
            fdn_.process(sum * share * inGain, &wet[0], &wet[1]);
            for (uint32_t c = 0; c < channels_; ++c) frame[c] = frame[c] * inGain + wet[c % 2] * mix;
        }
    }

private:
    void settle() override {
        inGain_.jump(inGain_.target());
        mix_.jump(mix_.target());
    }

    bool accepts(const WavesReverbParams &p) const override { return valid(p); }

    void apply(const WavesReverbParams &p) override {
        inGain_.setTarget(fromDb(p.inGain));
        mix_.setTarget(fromDb(p.reverbMix));
        fdn_.setDecay(p.reverbTime / 1000.0f, p.highFreqRtRatio);
    }

    const uint32_t channels_;
    const float glide_;
    FdnReverb fdn_;
    Smoothed inGain_, mix_;
};

}  // namespace

std::unique_ptr<Effect> makeWavesReverb(uint32_t rate, uint32_t channels) {
    return std::make_unique<WavesReverb>(rate, channels);
}

}  // namespace velmor::platform::dsp

// The room reverb: early reflections (a few taps after the reflections delay) and the late
// tail (after the reverb delay more), each at its own level, all under the room level, with
// the room's high frequencies lowered at the reference frequency. The dry sound passes as is.
#include <array>
#include <vector>

#include "blocks.h"
#include "effect.h"
#include "fdn_reverb.h"

namespace velmor::platform::dsp {
namespace {

// Reflection taps: ms after the reflections delay, and their gains (left, right alternate).
constexpr std::array<float, 6> kTapMs = {0.0f, 4.3f, 7.9f, 11.3f, 15.7f, 19.1f};
constexpr std::array<float, 6> kTapGain = {0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f};
constexpr float kMaxReflectionsDelay = 0.3f, kMaxReverbDelay = 0.1f, kTapSpanMs = 20.0f;

class I3dl2Reverb final : public EffectWith<I3dl2Params> {
public:
    I3dl2Reverb(uint32_t rate, uint32_t channels)
        : EffectWith(i3dl2Defaults()), rate_(rate), channels_(channels), glide_(glideCoefficient(rate)),
          line_(static_cast<size_t>((kMaxReflectionsDelay + kMaxReverbDelay + kTapSpanMs / 1000.0f) * rate) + 2),
          fdn_(rate) {
        apply(params());
    }

    void run(float *samples, uint32_t frames) noexcept override {
        const float share = 1.0f / static_cast<float>(channels_);
        for (uint32_t i = 0; i < frames; ++i) {
            float *frame = samples + static_cast<size_t>(i) * channels_;
            float sum = 0.0f;
            for (uint32_t c = 0; c < channels_; ++c) sum += frame[c];
            line_.write(roomHf_.process(sum * share));
            const float reflections = reflections_.next(glide_), late = late_.next(glide_);
            float early[2] = {0.0f, 0.0f};
            for (size_t t = 0; t < kTapMs.size(); ++t) early[t % 2] += line_.at(taps_[t]) * kTapGain[t];
            float tail[2];
            fdn_.process(line_.at(lateDelay_), &tail[0], &tail[1]);
            for (uint32_t c = 0; c < channels_; ++c) frame[c] += early[c % 2] * reflections + tail[c % 2] * late;
        }
    }

private:
    void settle() override {
        reflections_.jump(reflections_.target());
        late_.jump(late_.target());
    }

    bool accepts(const I3dl2Params &p) const override { return valid(p); }

    void apply(const I3dl2Params &p) override {
        const float samplesPerSecond = static_cast<float>(rate_);
        const float room = fromMillibels(p.room);
        reflections_.setTarget(room * fromMillibels(p.reflections));
        late_.setTarget(room * fromMillibels(p.reverb));
        const auto reflectionsAt = static_cast<size_t>(p.reflectionsDelay * samplesPerSecond);
        for (size_t t = 0; t < kTapMs.size(); ++t)
            taps_[t] = reflectionsAt + static_cast<size_t>(kTapMs[t] * samplesPerSecond / 1000.0f);
        lateDelay_ = reflectionsAt + static_cast<size_t>(p.reverbDelay * samplesPerSecond);
        // The room's level at the high-frequency reference.
        roomHf_.a = OnePole::poleForGainAt(fromMillibels(p.roomHf), p.hfReference, rate_);
        fdn_.setDecay(p.decayTime, p.decayHfRatio, p.hfReference);
        fdn_.setDiffusion(p.diffusion / 100.0f);
        fdn_.setDensity(p.density / 100.0f);
    }

    const uint32_t rate_, channels_;
    const float glide_;
    DelayLine line_;
    OnePole roomHf_;
    FdnReverb fdn_;
    std::array<size_t, kTapMs.size()> taps_{};
    size_t lateDelay_ = 0;
    Smoothed reflections_, late_;
};

}  // namespace

std::unique_ptr<Effect> makeI3dl2Reverb(uint32_t rate, uint32_t channels) {
    return std::make_unique<I3dl2Reverb>(rate, channels);
}

}  // namespace velmor::platform::dsp

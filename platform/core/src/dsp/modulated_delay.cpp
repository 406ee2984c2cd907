// Chorus and flanger: the sound mixed with a copy whose delay sweeps around the set delay by
// an oscillator (triangle or sine), the sides apart by the set phase; feedback returns the
// delayed copy into the line. They differ in their ranges and in how wide the sweep is.
#include <cmath>
#include <vector>

#include "blocks.h"
#include "effect.h"

namespace velmor::platform::dsp {
namespace {

class ModulatedDelay final : public EffectWith<ModulationParams> {
public:
    ModulatedDelay(const ModulationParams &defaults, float maxDelayMs, float sweepMs, uint32_t rate, uint32_t channels)
        : EffectWith(defaults), maxDelayMs_(maxDelayMs), sweepMs_(sweepMs), rate_(rate), channels_(channels),
          glide_(glideCoefficient(rate)),
          lines_(channels, DelayLine(static_cast<size_t>((maxDelayMs + 2 * sweepMs) * rate / 1000.0f) + 4)),
          feedback_(channels) {
        apply(params());
    }

    void run(float *samples, uint32_t frames) noexcept override {
        const float step = frequency_ / static_cast<float>(rate_);
        // Settled values stay where they are: no glide to step through.
        const bool gliding = !wet_.settled() || !feedbackGain_.settled() || !centre_.settled() || !sweep_.settled();
        const float glide = gliding ? glide_ : 0.0f;
        for (uint32_t i = 0; i < frames; ++i) {
            float *frame = samples + static_cast<size_t>(i) * channels_;
            float wet = wet_.value(), feedback = feedbackGain_.value(), centre = centre_.value(), sweep = sweep_.value();
            if (gliding) {
                wet = wet_.next(glide);
                feedback = feedbackGain_.next(glide);
                centre = centre_.next(glide);
                sweep = sweep_.next(glide);
            }
            for (uint32_t c = 0; c < channels_; ++c) {
                const float offset = c % 2 == 1 ? phaseOffset_ : 0.0f;
                const float delay = centre + sweep * oscillator(cycle_ + offset);
                lines_[c].write(frame[c] + feedback * feedback_[c]);
                const float delayed = lines_[c].read(delay);
                feedback_[c] = delayed;
                frame[c] = frame[c] * (1.0f - wet) + delayed * wet;
            }
            cycle_ += step;
            cycle_ -= std::floor(cycle_);
        }
    }

private:
    void settle() override {
        wet_.jump(wet_.target());
        feedbackGain_.jump(feedbackGain_.target());
        centre_.jump(centre_.target());
        sweep_.jump(sweep_.target());
    }

    bool accepts(const ModulationParams &p) const override { return valid(p, maxDelayMs_); }

    void apply(const ModulationParams &p) override {
        const float samplesPerMs = static_cast<float>(rate_) / 1000.0f;
        const float sweep = p.depth / 100.0f * sweepMs_ * samplesPerMs;
        wet_.setTarget(p.wetDryMix / 100.0f);
        feedbackGain_.setTarget(p.feedback / 100.0f);
        centre_.setTarget(p.delay * samplesPerMs + sweep);
        sweep_.setTarget(sweep);
        frequency_ = p.frequency;
        sine_ = p.waveform == 1;
        phaseOffset_ = static_cast<float>(p.phase - 2) / 4.0f;  // quarter turns, -180..180 degrees
    }

    // Oscillator in -1..1 at `cycle` turns.
    float oscillator(float cycle) const {
        cycle -= std::floor(cycle);
        if (sine_) return std::sin(2.0f * kPi * cycle);
        return cycle < 0.5f ? 4.0f * cycle - 1.0f : 3.0f - 4.0f * cycle;
    }

    const float maxDelayMs_, sweepMs_;
    const uint32_t rate_, channels_;
    const float glide_;
    std::vector<DelayLine> lines_;
    std::vector<float> feedback_;
    Smoothed wet_, feedbackGain_, centre_, sweep_;
    float frequency_ = 0, phaseOffset_ = 0, cycle_ = 0;
    bool sine_ = true;
};

}  // namespace

// The sweep at full depth reaches this far to each side of the centre delay.
std::unique_ptr<Effect> makeChorus(uint32_t rate, uint32_t channels) {
    return std::make_unique<ModulatedDelay>(chorusDefaults(), kChorusMaxDelayMs, 5.0f, rate, channels);
}

std::unique_ptr<Effect> makeFlanger(uint32_t rate, uint32_t channels) {
    return std::make_unique<ModulatedDelay>(flangerDefaults(), kFlangerMaxDelayMs, 2.0f, rate, channels);
}

}  // namespace velmor::platform::dsp

// Echo: each side repeats after its own delay, each repeat lower by the feedback; with pan
// delay the repeats cross from side to side.
#include <vector>

#include "blocks.h"
#include "effect.h"

namespace velmor::platform::dsp {
namespace {

class Echo final : public EffectWith<EchoParams> {
public:
    // Each line holds two seconds of audio (88201 samples at 44100 Hz); longer delays are clamped
    // by DelayLine::read.
    Echo(uint32_t rate, uint32_t channels)
        : EffectWith(echoDefaults()), rate_(rate), channels_(channels), glide_(glideCoefficient(rate)),
          lines_(channels, DelayLine(static_cast<size_t>(2.0 * rate) + 1)), delays_(channels) {
        // Sets the default targets; settle() makes them take effect without a glide at the first
        // block.
        apply(params());
    }

    void run(float *samples, uint32_t frames) noexcept override {
        for (uint32_t i = 0; i < frames; ++i) {
            float *frame = samples + static_cast<size_t>(i) * channels_;
            const float wet = wet_.next(glide_), feedback = feedback_.next(glide_);
            // Read before this frame is written: one sample back is the previous frame.
            for (uint32_t c = 0; c < channels_; ++c) repeats_[c] = lines_[c].read(delays_[c].next(glide_) - 1.0f);
            for (uint32_t c = 0; c < channels_; ++c) {
                // With pan delay, channels 0 and 1 feed each other's repeat back, so a left echo
                // returns on the right next pass; channels from 2 on, and mono audio, keep their
                // own.
                const uint32_t from = crossed_ && channels_ >= 2 && c < 2 ? 1 - c : c;
                // Each pass scales the repeat again, so feedback 50 gives repeats at 1, 0.5 and
                // 0.25 of the input.
                lines_[c].write(frame[c] + feedback * repeats_[from]);
                frame[c] = frame[c] * (1.0f - wet) + repeats_[c] * wet;
            }
        }
    }

private:
    void settle() override {
        for (auto &delay : delays_) delay.jump(delay.target());
        wet_.jump(wet_.target());
        feedback_.jump(feedback_.target());
    }

    bool accepts(const EchoParams &p) const override { return valid(p); }

    void apply(const EchoParams &p) override {
        wet_.setTarget(p.wetDryMix / 100.0f);
        feedback_.setTarget(p.feedback / 100.0f);
        crossed_ = p.panDelay != 0;
        // Even channels take the left delay and odd ones the right, in samples: 500 ms at 48000 Hz
        // is 24000.
        for (uint32_t c = 0; c < channels_; ++c)
            delays_[c].setTarget((c % 2 == 0 ? p.leftDelay : p.rightDelay) * static_cast<float>(rate_) / 1000.0f);
    }

    const uint32_t rate_, channels_;
    const float glide_;
    std::vector<DelayLine> lines_;
    std::vector<Smoothed> delays_;
    Smoothed wet_, feedback_;
    bool crossed_ = false;
    // Sized from channels_, which is declared earlier and so already set; allocated here so run
    // never allocates.
    std::vector<float> repeats_ = std::vector<float>(channels_);
};

}  // namespace

std::unique_ptr<Effect> makeEcho(uint32_t rate, uint32_t channels) { return std::make_unique<Echo>(rate, channels); }

}  // namespace velmor::platform::dsp

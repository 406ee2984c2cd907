// Parametric equalizer: one peaking band. A change glides the band's gain, centre and width,
// recomputing the filter every few samples, so the change is smooth.
#pragma once

#include <vector>

#include "blocks.h"
#include "effect.h"

namespace velmor::platform::dsp {

class ParamEq final : public EffectWith<ParamEqParams> {
public:
    ParamEq(uint32_t rate, uint32_t channels);

    // Runs consecutive bands of a chain over a block. Settled stereo bands run two at a time,
    // both sides in the lanes of one vector and the memories in registers, so the recursions of
    // neighbouring bands overlap instead of each waiting on its own; the result is the same as
    // running them one after another.
    static void runTogether(ParamEq *const *bands, size_t count, float *samples, uint32_t frames) noexcept;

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
    // A settled stereo band, copied out for a run: both sides side by side in the lanes of one
    // vector (left, right, two unused), so one instruction steps both with the same arithmetic.
    using Lanes = float __attribute__((vector_size(16)));
    struct StereoBand {
        Lanes b0, b1, b2, a1, a2;
        Lanes x1, x2, y1, y2;
        StereoBand() = default;
        StereoBand(const Biquad &f, const History &left, const History &right);
        void store(History &left, History &right) const;
    };
    static void runStereo(StereoBand *bands, size_t count, float *samples, uint32_t frames) noexcept;
    bool settledStereo() const { return started() && !gliding_ && channels_ == 2; }

    void run(float *samples, uint32_t frames) noexcept override;
    void settle() override;
    bool accepts(const ParamEqParams &p) const override { return valid(p, rate_); }
    void apply(const ParamEqParams &p) override;
    void update();

    const uint32_t rate_, channels_;
    const float glide_;
    Smoothed centre_, octaves_, gain_;
    Biquad filter_;
    std::vector<History> state_;
    bool gliding_ = false;
    uint32_t sinceUpdate_ = 0;
};

}  // namespace velmor::platform::dsp

/*
 * Runs the peaking band over interleaved frames. While a change glides, run() steps each sample
 * with scalar code and calls update() every kRecompute samples to move centre, width and gain and
 * rebuild the biquad. Once update() finds all three at their targets the band is settled, and
 * stereo blocks go through the vector path. runTogether() lets a chain of settled stereo bands
 * share that path, copying coefficients and memories into StereoBand values and storing the
 * memories back afterwards.
 */
#include "parametric_eq.h"

#include <algorithm>

namespace velmor::platform::dsp {
namespace {

constexpr uint32_t kRecompute = 16;  // samples between filter updates while gliding
constexpr size_t kRunBands = 64;     // bands copied out at a time in a run

}  // namespace

ParamEq::ParamEq(uint32_t rate, uint32_t channels)
    : EffectWith(paramEqDefaults()), rate_(rate), channels_(channels),
      glide_(1.0f - std::pow(1.0f - glideCoefficient(rate), static_cast<float>(kRecompute))), state_(channels) {
    apply(params());
}

void ParamEq::run(float *samples, uint32_t frames) noexcept {
    uint32_t i = 0;
    for (; gliding_ && i < frames; ++i) {
        if (++sinceUpdate_ >= kRecompute) update();
        float *frame = samples + static_cast<size_t>(i) * channels_;
        for (uint32_t c = 0; c < channels_; ++c) frame[c] = step(filter_, state_[c], frame[c]);
    }
    // A glide that lasts the whole block returns here; otherwise the rest of the block runs with
    // the settled filter.
    if (i == frames) return;
    // Settled.
    if (channels_ == 2) {
        StereoBand band(filter_, state_[0], state_[1]);
        // Stereo interleaves left and right, so the remaining frames start at 2 * i floats.
        runStereo(&band, 1, samples + 2 * static_cast<size_t>(i), frames - i);
        band.store(state_[0], state_[1]);
        return;
    }
    const Biquad f = filter_;
    for (; i < frames; ++i) {
        float *frame = samples + static_cast<size_t>(i) * channels_;
        for (uint32_t c = 0; c < channels_; ++c) frame[c] = step(f, state_[c], frame[c]);
    }
}

// Coefficients fill all four lanes; lanes 2 and 3 start with zero memory and take zero input, so
// they stay zero.
ParamEq::StereoBand::StereoBand(const Biquad &f, const History &left, const History &right)
    : b0{f.b0, f.b0, f.b0, f.b0}, b1{f.b1, f.b1, f.b1, f.b1}, b2{f.b2, f.b2, f.b2, f.b2}, a1{f.a1, f.a1, f.a1, f.a1},
      a2{f.a2, f.a2, f.a2, f.a2}, x1{left.x1, right.x1, 0, 0}, x2{left.x2, right.x2, 0, 0}, y1{left.y1, right.y1, 0, 0},
      y2{left.y2, right.y2, 0, 0} {}

void ParamEq::StereoBand::store(History &left, History &right) const {
    left = {x1[0], x2[0], y1[0], y2[0]};
    right = {x1[1], x2[1], y1[1], y2[1]};
}

namespace {

using Lanes = float __attribute__((vector_size(16)));

// One band's step over both sides, with the same arithmetic, in the same order, as step().
struct Memory {
    Lanes x1, x2, y1, y2;
    template <class Band>
    Lanes step(const Band &b, Lanes x) {
        // The terms come in step()'s order: float addition is not associative, and another order
        // would make runTogether differ from running the bands one by one.
        const Lanes y = b.b0 * x + b.b1 * x1 + b.b2 * x2 - b.a2 * y2 - b.a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    template <class Band>
    void keepIn(Band &b) const {
        b.x1 = x1;
        b.x2 = x2;
        b.y1 = y1;
        b.y2 = y2;
    }
};

}  // namespace

void ParamEq::runStereo(StereoBand *bands, size_t count, float *samples, uint32_t frames) noexcept {
    // Two bands at a time over the block, their memories held in registers: each band's own
    // recursion is what waits, and the two overlap.
    for (size_t b = 0; b < count; b += 2) {
        StereoBand &first = bands[b];
        StereoBand *second = b + 1 < count ? &bands[b + 1] : nullptr;
        Memory m1{first.x1, first.x2, first.y1, first.y2};
        // With an odd count the last band runs alone; this empty Memory is then never used.
        Memory m2 = second ? Memory{second->x1, second->x2, second->y1, second->y2} : Memory{};
        float *v = samples, *end = samples + 2 * static_cast<size_t>(frames);
        if (second) {
            for (; v < end; v += 2) {
                // Each frame passes the first band, then the second, so the chain order is kept.
                const Lanes y = m2.step(*second, m1.step(first, Lanes{v[0], v[1], 0, 0}));
                v[0] = y[0];
                v[1] = y[1];
            }
            m2.keepIn(*second);
        } else {
            for (; v < end; v += 2) {
                const Lanes y = m1.step(first, Lanes{v[0], v[1], 0, 0});
                v[0] = y[0];
                v[1] = y[1];
            }
        }
        m1.keepIn(first);
    }
}

void ParamEq::runTogether(ParamEq *const *bands, size_t count, float *samples, uint32_t frames) noexcept {
    StereoBand run[kRunBands];
    for (size_t at = 0; at < count;) {
        // A band still gliding (or not yet started, or not stereo) runs on its own.
        if (!bands[at]->settledStereo()) {
            bands[at++]->process(samples, frames);
            continue;
        }
        size_t n = 0;
        // At most kRunBands settled neighbours per group: with bands settled, gliding, settled,
        // settled, the first runs as a group of one, the gliding one through process(), then the
        // last two as a pair.
        for (; at + n < count && n < kRunBands && bands[at + n]->settledStereo(); ++n) {
            const ParamEq &band = *bands[at + n];
            run[n] = StereoBand(band.filter_, band.state_[0], band.state_[1]);
        }
        runStereo(run, n, samples, frames);
        for (size_t k = 0; k < n; ++k) run[k].store(bands[at + k]->state_[0], bands[at + k]->state_[1]);
        at += n;
    }
}

void ParamEq::settle() {
    centre_.jump(centre_.target());
    octaves_.jump(octaves_.target());
    gain_.jump(gain_.target());
    update();
}

void ParamEq::apply(const ParamEqParams &p) {
    centre_.setTarget(p.center);
    // Semitones to octaves: 12 semitones is one octave.
    octaves_.setTarget(p.bandwidth / 12.0f);
    gain_.setTarget(p.gain);
    // The next recompute comes when sinceUpdate_ reaches kRecompute, so within 16 samples.
    gliding_ = true;
}

void ParamEq::update() {
    sinceUpdate_ = 0;
    const float centre = centre_.next(glide_), octaves = octaves_.next(glide_), gain = gain_.next(glide_);
    filter_ = Biquad::peaking(centre, octaves, gain, rate_);
    gliding_ = centre != centre_.target() || octaves != octaves_.target() || gain != gain_.target();
}

std::unique_ptr<Effect> makeParamEq(uint32_t rate, uint32_t channels) {
    return std::make_unique<ParamEq>(rate, channels);
}

}  // namespace velmor::platform::dsp

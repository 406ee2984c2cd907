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
    if (i == frames) return;
    // Settled.
    if (channels_ == 2) {
        StereoBand band(filter_, state_[0], state_[1]);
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

ParamEq::StereoBand::StereoBand(const Biquad &f, const History &left, const History &right)
    : b0{f.b0, f.b0, f.b0, f.b0}, b1{f.b1, f.b1, f.b1, f.b1}, b2{f.b2, f.b2, f.b2, f.b2}, a1{f.a1, f.a1, f.a1, f.a1},
      a2{f.a2, f.a2, f.a2, f.a2}, x1{left.x1, right.x1, 0, 0}, x2{left.x2, right.x2, 0, 0}, y1{left.y1, right.y1, 0, 0},
      y2{left.y2, right.y2, 0, 0} {}

void ParamEq::StereoBand::store(History &left, History &right) const {
    left = {x1[0], x2[0], y1[0], y2[0]};
    right = {x1[1], x2[1], y1[1], y2[1]};
}

void ParamEq::runStereo(StereoBand *bands, size_t count, float *samples, uint32_t frames) noexcept {
    for (float *v = samples, *end = samples + 2 * static_cast<size_t>(frames); v < end; v += 2) {
        Lanes x{v[0], v[1], 0, 0};
        for (StereoBand *b = bands, *last = bands + count; b < last; ++b) {
            // The same arithmetic, in the same order, as step().
            const Lanes y = b->b0 * x + b->b1 * b->x1 + b->b2 * b->x2 - b->a2 * b->y2 - b->a1 * b->y1;
            b->x2 = b->x1;
            b->x1 = x;
            b->y2 = b->y1;
            b->y1 = y;
            x = y;
        }
        v[0] = x[0];
        v[1] = x[1];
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
    octaves_.setTarget(p.bandwidth / 12.0f);
    gain_.setTarget(p.gain);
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

#include "fdn_reverb.h"

#include <algorithm>
#include <cmath>

namespace velmor::platform::dsp {

namespace {

// Line lengths in ms at full density: mutually prime in samples at usual rates, spread so the
// echoes do not pile up.
constexpr std::array<float, FdnReverb::kLines> kLineMs = {29.7f, 37.1f, 41.1f, 43.7f, 53.0f, 59.9f, 67.1f, 73.3f};
constexpr std::array<float, FdnReverb::kDiffusers> kDiffuserMs = {4.77f, 3.59f, 2.73f, 1.73f};

// Keeps the wet level near the dry level for decays of a second or two.
constexpr float kInputGain = 0.35f;

DelayLine lineOf(float ms, uint32_t rate) { return DelayLine(static_cast<size_t>(ms * rate / 1000.0f) + 2); }

}  // namespace

FdnReverb::FdnReverb(uint32_t rate) : rate_(rate) {
    for (int i = 0; i < kLines; ++i) lines_[i] = lineOf(kLineMs[i], rate);
    for (int i = 0; i < kDiffusers; ++i) {
        diffusers_[i] = lineOf(kDiffuserMs[i], rate);
        diffuserLengths_[i] = std::round(kDiffuserMs[i] * static_cast<float>(rate) / 1000.0f);
    }
    updateLines();
}

void FdnReverb::setDecay(float seconds, float hfRatio, float hfReference) {
    decay_ = std::max(seconds, 0.01f);
    // High frequencies never ring longer than the low ones: a lift in the loop could exceed
    // unity gain above the reference and run away.
    hfRatio_ = std::clamp(hfRatio, 0.05f, 1.0f);
    hfReference_ = std::clamp(hfReference, 20.0f, 0.45f * static_cast<float>(rate_));
    updateLines();
}

void FdnReverb::setDiffusion(float amount) { diffusion_ = std::clamp(amount, 0.0f, 1.0f) * 0.7f; }

void FdnReverb::setDensity(float amount) {
    density_ = 0.5f + 0.5f * std::clamp(amount, 0.0f, 1.0f);
    updateLines();
}

void FdnReverb::updateLines() {
    const float rate = static_cast<float>(rate_);
    for (int i = 0; i < kLines; ++i) {
        lengths_[i] = std::round(kLineMs[i] * density_ * rate / 1000.0f);
        // Per pass through a line of d samples: -60 dB over decay * rate samples.
        const float perSample = -3.0f / (decay_ * rate);
        gains_[i] = std::pow(10.0f, perSample * lengths_[i]);
        // The loop filter keeps gain 1 at 0 Hz and gives the reference frequency the gain that
        // its own decay time asks for: g_hf / g = 10^(-3 d (1/T_hf - 1/T)).
        const float wanted = std::pow(10.0f, perSample * lengths_[i] * (1.0f / hfRatio_ - 1.0f));
        damping_[i].a = OnePole::poleForGainAt(wanted, hfReference_, rate_);
    }
}

void FdnReverb::process(float in, float *left, float *right) {
    // Input diffusion: Schroeder all-passes in series.
    for (int i = 0; i < kDiffusers; ++i) {
        const float delayed = diffusers_[i].at(static_cast<size_t>(diffuserLengths_[i]) - 1);
        const float v = in + diffusion_ * delayed;
        diffusers_[i].write(v);
        in = delayed - diffusion_ * v;
    }
    std::array<float, kLines> outs;
    float sum = 0.0f;
    for (int i = 0; i < kLines; ++i) {
        outs[i] = damping_[i].process(lines_[i].at(static_cast<size_t>(lengths_[i]) - 1) * gains_[i]);
        sum += outs[i];
    }
    // Householder feedback: out - 2/N * sum keeps the loop lossless before the line gains.
    const float fold = sum * (2.0f / kLines);
    for (int i = 0; i < kLines; ++i) lines_[i].write(outs[i] - fold + (i % 2 == 0 ? in : -in) * kInputGain);
    *left = (outs[0] - outs[2] + outs[4] - outs[6]) * 0.5f;
    *right = (outs[1] - outs[3] + outs[5] - outs[7]) * 0.5f;
}

void FdnReverb::clear() {
    for (auto &line : lines_) line.clear();
    for (auto &line : diffusers_) line.clear();
    for (auto &filter : damping_) filter.state = 0.0f;
}

}  // namespace velmor::platform::dsp


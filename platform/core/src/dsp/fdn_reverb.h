// The late reverberation shared by the reverb effects and the device's environments: a
// feedback-delay network of eight lines mixed by a Householder matrix. Each line loses exactly
// what makes the level fall by 60 dB in the decay time at low frequencies; a one-pole filter
// in each line gives high frequencies their own decay time. Input diffusion (all-passes) makes
// the onset dense.
//
// Buffers are allocated at construction; `process` never allocates. Parameter setters are
// called between `process` calls by the same owner.
#pragma once

#include <array>
#include <cstdint>

#include "blocks.h"

namespace velmor::platform::dsp {

class FdnReverb {
public:
    static constexpr int kLines = 8;
    static constexpr int kDiffusers = 4;

    explicit FdnReverb(uint32_t rate);

    // Decay time in seconds at low frequencies and the ratio of the high-frequency decay time
    // to it (clamped to 0.05..1); `hfReference` is where that ratio holds.
    void setDecay(float seconds, float hfRatio, float hfReference = 5000.0f);
    // 0..1: how strongly the input all-passes smear the onset.
    void setDiffusion(float amount);
    // 0..1: shorter lines for a lower density of echoes.
    void setDensity(float amount);
    // One input sample (a mono sum) in, the left and right wet outputs out.
    void process(float in, float *left, float *right);
    void clear();

private:
    void updateLines();

    const uint32_t rate_;
    std::array<DelayLine, kLines> lines_;
    std::array<DelayLine, kDiffusers> diffusers_;
    std::array<float, kLines> lengths_{}, gains_{};
    std::array<OnePole, kLines> damping_{};
    std::array<float, kDiffusers> diffuserLengths_{};
    float diffusion_ = 0.6f, density_ = 1.0f;
    float decay_ = 1.0f, hfRatio_ = 1.0f, hfReference_ = 5000.0f;
};

}  // namespace velmor::platform::dsp

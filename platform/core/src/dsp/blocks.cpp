/*
 * Builds biquad coefficients from the cookbook formulas and solves for a one-pole coefficient;
 * every design clamps its frequency through angular and divides by a0, so Biquad::process can take
 * a0 as 1.
 */
#include "blocks.h"

#include <algorithm>

namespace velmor::platform::dsp {

namespace {

Biquad normalised(float b0, float b1, float b2, float a0, float a1, float a2) {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// Frequencies are capped at 0.49 of the rate, keeping w0 below pi so sin(w0) stays positive; at
// 44100 Hz a 30000 Hz request becomes 21609 Hz, w0 about 3.079.
float angular(float hz, uint32_t rate) {
    return 2.0f * kPi * std::min(hz, 0.49f * static_cast<float>(rate)) / static_cast<float>(rate);
}

}  // namespace

Biquad Biquad::peaking(float hz, float octaves, float gainDb, uint32_t rate) {
    // The square root of the linear gain, shared between numerator and denominator; +6 dB gives
    // about 1.413.
    const float a = std::pow(10.0f, gainDb / 40.0f);
    const float w0 = angular(hz, rate);
    const float alpha = std::sin(w0) * std::sinh(std::log(2.0f) / 2.0f * octaves * w0 / std::sin(w0));
    const float c = std::cos(w0);
    return normalised(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

Biquad Biquad::bandPass(float hz, float bandwidthHz, uint32_t rate) {
    const float w0 = angular(hz, rate);
    const float q = std::max(0.1f, hz / bandwidthHz);
    const float alpha = std::sin(w0) / (2.0f * q);
    const float c = std::cos(w0);
    return normalised(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::lowPass(float hz, uint32_t rate) {
    const float w0 = angular(hz, rate);
    const float alpha = std::sin(w0) / (2.0f * 0.70710678f);
    const float c = std::cos(w0);
    return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

float OnePole::poleForGainAt(float gain, float hz, uint32_t rate) {
    // |(1 - a) / (1 - a e^-jw)| = g  ->  (1 - g^2) a^2 - 2 (1 - g^2 cos w) a + (1 - g^2) = 0; the
    // smaller root is the stable pole.
    const float g2 = gain * gain, qa = 1.0f - g2;
    if (qa < 1e-6f) return 0.0f;
    const float qb = -2.0f * (1.0f - g2 * std::cos(angular(hz, rate)));
    const float disc = std::max(0.0f, qb * qb - 4.0f * qa * qa);
    // Example: gain 0.5 at a quarter of the rate (cos w = 0) gives qa 0.75, qb -2, disc 1.75 and a
    // pole of about 0.451.
    return std::clamp((-qb - std::sqrt(disc)) / (2.0f * qa), 0.0f, 0.98f);
}

}  // namespace velmor::platform::dsp

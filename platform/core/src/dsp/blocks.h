// Small building blocks of the effects: a gliding value, a delay line, filters.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace velmor::platform::dsp {

constexpr float kPi = 3.14159265358979f;

// A control value that glides to its target (one-pole, time constant set by `coefficient`),
// so a parameter change never jumps.
class Smoothed {
public:
    explicit Smoothed(float value = 0.0f) : value_(value), target_(value) {}
    void setTarget(float target) { target_ = target; }
    void jump(float value) { value_ = target_ = value; }
    float target() const { return target_; }
    float value() const { return value_; }
    bool settled() const { return value_ == target_; }
    float next(float coefficient) {
        const float gap = target_ - value_;
        value_ = std::fabs(gap) < 1e-6f * (1.0f + std::fabs(target_)) ? target_ : value_ + gap * coefficient;
        return value_;
    }

private:
    float value_, target_;
};

// The per-sample coefficient of a glide with a time constant of about 5 ms.
inline float glideCoefficient(uint32_t rate) { return 1.0f - std::exp(-1.0f / (0.005f * static_cast<float>(rate))); }

// A delay line of fixed capacity; reads are `delay` samples behind the last write.
class DelayLine {
public:
    explicit DelayLine(size_t capacity = 1) : buffer_(capacity + 2, 0.0f) {}
    size_t capacity() const { return buffer_.size() - 2; }
    void write(float value) {
        position_ = position_ + 1 == buffer_.size() ? 0 : position_ + 1;
        buffer_[position_] = value;
    }
    // Whole samples back (0 is the last write), at most capacity() + 1.
    float at(size_t delay) const {
        return buffer_[position_ >= delay ? position_ - delay : position_ + buffer_.size() - delay];
    }
    // Fractional delay, linearly interpolated; clamped to the capacity.
    float read(float delay) const {
        // Comparisons rather than fmin/fmax, which are calls here; NaN reads as 0 all the same.
        const auto most = static_cast<float>(capacity());
        delay = delay > 0.0f ? (delay < most ? delay : most) : 0.0f;
        const auto whole = static_cast<size_t>(delay);
        const float fraction = delay - static_cast<float>(whole);
        return at(whole) + (at(whole + 1) - at(whole)) * fraction;
    }
    void clear() { std::fill(buffer_.begin(), buffer_.end(), 0.0f); }

private:
    std::vector<float> buffer_;
    size_t position_ = 0;
};

// A biquad in transposed direct form II.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float process(float x, float &z1, float &z2) const {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    // Peaking equalizer (the cookbook form): `octaves` wide, `gainDb` at `hz`.
    static Biquad peaking(float hz, float octaves, float gainDb, uint32_t rate);
    // Band-pass of constant peak gain 1, `bandwidthHz` wide at `hz`.
    static Biquad bandPass(float hz, float bandwidthHz, uint32_t rate);
    // Second-order low-pass at `hz` (Q 0.707).
    static Biquad lowPass(float hz, uint32_t rate);
};

// One-pole low-pass y += (x - y) * (1 - a), unity gain at 0 Hz.
struct OnePole {
    float a = 0, state = 0;
    float process(float x) { return state = x + (state - x) * a; }
    // The pole whose filter has gain `gain` (at most 1) at `hz`.
    static float poleForGainAt(float gain, float hz, uint32_t rate);
};

}  // namespace velmor::platform::dsp

// The three live controls of a tempo stream and the arithmetic that combines them.
#pragma once

#include <atomic>
#include <cstdint>

#include "velmor/platform.h"

namespace velmor::platform::fx {

struct TempoValues {
    float tempoPercent = 0.0f;    // speed change without pitch change; 0 = unchanged
    float rateHz = 0.0f;          // playback rate of the source (speed and pitch together)
    float pitchSemitones = 0.0f;  // pitch change without speed change

    // Source frames consumed per output frame: (1 + tempo/100) x rate / source rate.
    double rateRatio(uint32_t sourceRate) const;

    bool operator==(const TempoValues &) const = default;
};

// Values that leave a control as it is.
inline constexpr float kKeepTempo = VP_KEEP_TEMPO;
inline constexpr float kKeepRate = VP_KEEP_RATE;
inline constexpr float kKeepPitch = VP_KEEP_PITCH;

// Accepted ranges. Tempo -100 means a standstill and is the keep marker, so the slowest
// accepted tempo is just above it; a rate of 0 Hz (the end of a brake) is a standstill.
inline constexpr float kMinTempoPercent = -95.0f;
inline constexpr float kMaxTempoPercent = 1000.0f;
inline constexpr float kMaxRateFactor = 16.0f;  // rate up to 16 x the source rate
inline constexpr float kMaxPitchSemitones = 60.0f;

inline constexpr uint32_t kStandardQuality = 0;
inline constexpr uint32_t kHighQuality = 1;

// The controls shared between the thread that sets them and the thread that renders.
// Thread contract: `apply` and `values` from any thread; the render thread reads `values`
// once per block and compares `generation` to see whether anything changed.
class TempoControls {
public:
    explicit TempoControls(uint32_t sourceRate);

    // Applies a change where each argument may be its keep marker. All three are checked
    // before any is stored; false (nothing changed) when one is out of range or not a number.
    bool apply(float tempoPercent, float rateHz, float pitchSemitones);

    TempoValues values() const;

    // Which stretcher makes the sound: 0 standard (low latency), 1 high quality.
    void setQuality(uint32_t quality);
    uint32_t quality() const { return quality_.load(std::memory_order_relaxed); }
    uint32_t generation() const { return generation_.load(std::memory_order_acquire); }
    uint32_t sourceRate() const { return sourceRate_; }

private:
    const uint32_t sourceRate_;
    std::atomic<float> tempo_{0.0f};
    std::atomic<float> rate_;
    std::atomic<float> pitch_{0.0f};
    std::atomic<uint32_t> quality_{0};
    std::atomic<uint32_t> generation_{0};
};

}  // namespace velmor::platform::fx

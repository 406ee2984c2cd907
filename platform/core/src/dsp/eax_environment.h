// The device-wide environment: a reverb on a device's whole mix, set by one of the 26
// environment presets and overridable mix volume, decay time and damping.
//
// Thread contract: `set` runs on caller threads (serialised by the caller); `process` is the
// mixer's real-time callback: it reads the settings once per block through atomics, never
// allocates and never waits. All buffers exist from construction.
#pragma once

#include <atomic>
#include <cstdint>

#include "fdn_reverb.h"

namespace velmor::platform::dsp {

struct EaxPreset {
    float volume;   // reverb mix, 0..1
    float decay;    // seconds, 0.1..20
    float damping;  // 0..2: 0 highs die first, 1 even, 2 lows die first
};

constexpr int kEaxEnvironments = 26;
// The published values of environment `index` (0..25).
const EaxPreset &eaxPreset(int index);

class EaxEnvironment {
public:
    explicit EaxEnvironment(uint32_t rate);

    // Environment -1 keeps the present one; a negative volume, decay or damping keeps that
    // value (a new environment brings its own). False, nothing changed, when a value is out
    // of range.
    bool set(int32_t environment, float volume, float decay, float damping);
    void get(int32_t *environment, float *volume, float *decay, float *damping) const;

    // Adds the reverb of `frames` stereo frames to them.
    void process(float *stereo, uint32_t frames) noexcept;

private:
    FdnReverb fdn_;
    std::atomic<int32_t> environment_{0};
    std::atomic<float> volume_{0.0f}, decay_, damping_;
    std::atomic<uint32_t> generation_{0};  // bumped on every change, read by `process`
    uint32_t applied_ = ~0u;
    float volumeNow_ = 0.0f;
};

}  // namespace velmor::platform::dsp

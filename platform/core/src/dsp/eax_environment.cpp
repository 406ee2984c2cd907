#include "eax_environment.h"

#include <algorithm>
#include <cmath>

#include "denormals.h"

namespace velmor::platform::dsp {

namespace {

bool in(float value, float low, float high) { return value >= low && value <= high; }

}  // namespace

const EaxPreset &eaxPreset(int index) {
    static constexpr EaxPreset kPresets[kEaxEnvironments] = {
        {0.5f, 1.493f, 0.5f},     // generic
        {0.25f, 0.1f, 0.0f},      // padded cell
        {0.417f, 0.4f, 0.666f},   // room
        {0.653f, 1.499f, 0.166f}, // bathroom
        {0.208f, 0.478f, 0.0f},   // living room
        {0.5f, 2.309f, 0.888f},   // stone room
        {0.403f, 4.279f, 0.5f},   // auditorium
        {0.5f, 3.961f, 0.5f},     // concert hall
        {0.5f, 2.886f, 1.304f},   // cave
        {0.361f, 7.284f, 0.332f}, // arena
        {0.5f, 10.0f, 0.3f},      // hangar
        {0.153f, 0.259f, 2.0f},   // carpeted hallway
        {0.361f, 1.493f, 0.0f},   // hallway
        {0.444f, 2.697f, 0.638f}, // stone corridor
        {0.25f, 1.752f, 0.776f},  // alley
        {0.111f, 3.145f, 0.472f}, // forest
        {0.111f, 2.767f, 0.224f}, // city
        {0.194f, 7.841f, 0.472f}, // mountains
        {1.0f, 1.499f, 0.5f},     // quarry
        {0.097f, 2.767f, 0.224f}, // plain
        {0.208f, 1.652f, 1.5f},   // parking lot
        {0.652f, 2.886f, 0.25f},  // sewer pipe
        {1.0f, 1.499f, 0.0f},     // underwater
        {0.875f, 8.392f, 1.388f}, // drugged
        {0.139f, 17.234f, 0.666f},// dizzy
        {0.486f, 7.563f, 0.806f}, // psychotic
    };
    return kPresets[std::clamp(index, 0, kEaxEnvironments - 1)];
}

EaxEnvironment::EaxEnvironment(uint32_t rate)
    : fdn_(rate), decay_(eaxPreset(0).decay), damping_(eaxPreset(0).damping) {
    fdn_.setDiffusion(1.0f);
}

bool EaxEnvironment::set(int32_t environment, float volume, float decay, float damping) {
    // Negative values keep; anything else (NaN included) must lie in range.
    const auto keeps = [](float v) { return v < 0.0f; };
    if (environment < -1 || environment >= kEaxEnvironments) return false;
    if (!keeps(volume) && !in(volume, 0.0f, 1.0f)) return false;
    if (!keeps(decay) && !in(decay, 0.1f, 20.0f)) return false;
    if (!keeps(damping) && !in(damping, 0.0f, 2.0f)) return false;
    if (environment >= 0) {
        const EaxPreset &preset = eaxPreset(environment);
        environment_.store(environment);
        volume_.store(preset.volume);
        decay_.store(preset.decay);
        damping_.store(preset.damping);
    }
    if (!keeps(volume)) volume_.store(volume);
    if (!keeps(decay)) decay_.store(decay);
    if (!keeps(damping)) damping_.store(damping);
    generation_.fetch_add(1, std::memory_order_release);
    return true;
}

void EaxEnvironment::get(int32_t *environment, float *volume, float *decay, float *damping) const {
    *environment = environment_.load();
    *volume = volume_.load();
    *decay = decay_.load();
    *damping = damping_.load();
}

void EaxEnvironment::process(float *stereo, uint32_t frames) noexcept {
    const uint32_t generation = generation_.load(std::memory_order_acquire);
    const float volume = volume_.load(std::memory_order_relaxed);
    if (volume == 0.0f && volumeNow_ == 0.0f) return;  // off: the mix passes untouched
    if (generation != applied_) {
        // Damping above 1 (lows dying first) is heard as an even decay: the network never
        // lets the highs ring longer than the lows.
        fdn_.setDecay(decay_.load(std::memory_order_relaxed), std::max(damping_.load(std::memory_order_relaxed), 0.05f));
        if (volumeNow_ == 0.0f) fdn_.clear();  // switched on: no tail left from long ago
        applied_ = generation;
    }
    FlushDenormals flush;
    // The mix volume glides over the block.
    const float step = (volume - volumeNow_) / static_cast<float>(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        float left, right;
        fdn_.process(0.5f * (stereo[2 * i] + stereo[2 * i + 1]), &left, &right);
        const float gain = volumeNow_ + step * static_cast<float>(i + 1);
        stereo[2 * i] += left * gain;
        stereo[2 * i + 1] += right * gain;
    }
    volumeNow_ = volume;
}

}  // namespace velmor::platform::dsp

/*
 * Checks and stores the live tempo, rate and pitch controls and turns them into a ratio of source
 * frames per output frame. Setters store each value relaxed, then bump the generation with
 * release, so a render thread that sees the new generation through its acquire load also sees the
 * values.
 */
#include "tempo_settings.h"

#include <cmath>

namespace velmor::platform::fx {

double TempoValues::rateRatio(uint32_t sourceRate) const {
    // A zero source rate would divide by zero, so the ratio is 0.
    if (sourceRate == 0) return 0.0;
    // Tempo 50, rate 22050, source 44100: 1.5 x 22050 / 44100 = 0.75.
    return (1.0 + tempoPercent / 100.0) * rateHz / sourceRate;
}

TempoControls::TempoControls(uint32_t sourceRate)
    : sourceRate_(sourceRate), rate_(static_cast<float>(sourceRate)) {}

namespace {

bool validTempo(float v) {
    // The keep marker sits below the minimum, so it is matched before the range check.
    return v == kKeepTempo || (std::isfinite(v) && v >= kMinTempoPercent && v <= kMaxTempoPercent);
}

bool validRate(float v, uint32_t sourceRate) {
    // Rate 0 passes, giving a standstill.
    return v == kKeepRate || (std::isfinite(v) && v >= 0.0f && v <= kMaxRateFactor * sourceRate);
}

bool validPitch(float v) {
    return v == kKeepPitch || (std::isfinite(v) && std::fabs(v) <= kMaxPitchSemitones);
}

}  // namespace

bool TempoControls::apply(float tempoPercent, float rateHz, float pitchSemitones) {
    if (!validTempo(tempoPercent) || !validRate(rateHz, sourceRate_) || !validPitch(pitchSemitones))
        return false;
    if (tempoPercent != kKeepTempo) tempo_.store(tempoPercent, std::memory_order_relaxed);
    if (rateHz != kKeepRate) rate_.store(rateHz, std::memory_order_relaxed);
    if (pitchSemitones != kKeepPitch) pitch_.store(pitchSemitones, std::memory_order_relaxed);
    // The generation bumps even when every argument is a keep marker.
    generation_.fetch_add(1, std::memory_order_release);
    return true;
}

void TempoControls::setQuality(uint32_t quality) {
    quality_.store(quality, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
}

TempoValues TempoControls::values() const {
    return {tempo_.load(std::memory_order_relaxed), rate_.load(std::memory_order_relaxed),
            pitch_.load(std::memory_order_relaxed)};
}

}  // namespace velmor::platform::fx

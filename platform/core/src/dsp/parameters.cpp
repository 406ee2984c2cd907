/*
 * Holds each effect's default parameter block and its range check; a block passes only when every
 * field is inside its range, and the float comparisons make any NaN fail.
 */
#include "parameters.h"

#include <cmath>

namespace velmor::platform::dsp {

namespace {

// False for NaN as well as for values outside [low, high].
bool in(float value, float low, float high) { return value >= low && value <= high; }
// Integer fields are checked the same way, inclusive at both ends.
bool in(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

// Amplitude decibels: 20 dB gives 10, -6 dB about 0.5.
float fromDb(float db) { return std::pow(10.0f, db / 20.0f); }

// Positional in field order: 50% wet, depth 10, feedback 25, 1.1 Hz, sine, 16 ms, phase 3 (90
// degrees).
ModulationParams chorusDefaults() { return {50.0f, 10.0f, 25.0f, 1.1f, 1, 16.0f, 3}; }
// Phase 2 is 0 degrees: both sides sweep together.
ModulationParams flangerDefaults() { return {50.0f, 100.0f, -50.0f, 0.25f, 1, 2.0f, 2}; }
CompressorParams compressorDefaults() { return {0.0f, 10.0f, 200.0f, -20.0f, 3.0f, 4.0f}; }
DistortionParams distortionDefaults() { return {-18.0f, 15.0f, 2400.0f, 2400.0f, 8000.0f}; }
EchoParams echoDefaults() { return {50.0f, 50.0f, 500.0f, 500.0f, 0}; }
GargleParams gargleDefaults() { return {20, 0}; }
I3dl2Params i3dl2Defaults() {
    // Room -1000 mB, roomHf -100 mB, decay 1.49 s at HF ratio 0.83, reflections 7 ms after, reverb
    // 11 ms later.
    return {-1000, -100, 0.0f, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100.0f, 100.0f, 5000.0f};
}
ParamEqParams paramEqDefaults() { return {8000.0f, 12.0f, 0.0f}; }
WavesReverbParams wavesReverbDefaults() { return {0.0f, 0.0f, 1000.0f, 0.001f}; }

// The delay ceiling comes from the caller, so one check serves the chorus (20 ms) and the flanger
// (4 ms).
bool valid(const ModulationParams &p, float maxDelayMs) {
    return in(p.wetDryMix, 0.0f, 100.0f) && in(p.depth, 0.0f, 100.0f) && in(p.feedback, -99.0f, 99.0f) &&
           in(p.frequency, 0.0f, 10.0f) && in(p.waveform, 0, 1) && in(p.delay, 0.0f, maxDelayMs) && in(p.phase, 0, 4);
}

bool valid(const CompressorParams &p) {
    return in(p.gain, -60.0f, 60.0f) && in(p.attack, 0.01f, 500.0f) && in(p.release, 50.0f, 3000.0f) &&
           in(p.threshold, -60.0f, 0.0f) && in(p.ratio, 1.0f, 100.0f) && in(p.predelay, 0.0f, 4.0f);
}

bool valid(const DistortionParams &p) {
    return in(p.gain, -60.0f, 0.0f) && in(p.edge, 0.0f, 100.0f) && in(p.postEqCenter, 100.0f, 8000.0f) &&
           in(p.postEqBandwidth, 100.0f, 8000.0f) && in(p.preLowpassCutoff, 100.0f, 8000.0f);
}

bool valid(const EchoParams &p) {
    return in(p.wetDryMix, 0.0f, 100.0f) && in(p.feedback, 0.0f, 100.0f) && in(p.leftDelay, 1.0f, 2000.0f) &&
           in(p.rightDelay, 1.0f, 2000.0f) && in(p.panDelay, 0, 1);
}

// Unsigned fields cannot be NaN or negative, so only the upper bounds and the rate's floor of 1 Hz
// are tested.
bool valid(const GargleParams &p) { return p.rateHz >= 1 && p.rateHz <= 1000 && p.waveShape <= 1; }

bool valid(const I3dl2Params &p) {
    return in(p.room, -10000, 0) && in(p.roomHf, -10000, 0) && in(p.roomRolloffFactor, 0.0f, 10.0f) &&
           in(p.decayTime, 0.1f, 20.0f) && in(p.decayHfRatio, 0.1f, 2.0f) && in(p.reflections, -10000, 1000) &&
           in(p.reflectionsDelay, 0.0f, 0.3f) && in(p.reverb, -10000, 2000) && in(p.reverbDelay, 0.0f, 0.1f) &&
           in(p.diffusion, 0.0f, 100.0f) && in(p.density, 0.0f, 100.0f) && in(p.hfReference, 20.0f, 20000.0f);
}

// The centre must also sit below Nyquist: at 22050 Hz anything from 11025 Hz up is refused, even
// though 16000 is in range.
bool valid(const ParamEqParams &p, uint32_t sampleRate) {
    return in(p.center, 80.0f, 16000.0f) && p.center < static_cast<float>(sampleRate) / 2.0f &&
           in(p.bandwidth, 1.0f, 36.0f) && in(p.gain, -15.0f, 15.0f);
}

bool valid(const WavesReverbParams &p) {
    return in(p.inGain, -96.0f, 0.0f) && in(p.reverbMix, -96.0f, 0.0f) && in(p.reverbTime, 0.001f, 3000.0f) &&
           in(p.highFreqRtRatio, 0.001f, 0.999f);
}

}  // namespace velmor::platform::dsp

// The parameter blocks of the nine classic effects, as callers pass them by pointer: their
// layouts, defaults and legal ranges. A block with any value out of range (NaN included) is
// refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmor::platform::dsp {

enum EffectType : uint32_t {
    kChorus = 0, kCompressor, kDistortion, kEcho, kFlanger, kGargle, kI3dl2Reverb, kParamEq, kWavesReverb,
    kEffectTypes
};

// Chorus and flanger share one layout. Waveform: 0 triangle, 1 sine. Phase between the sides:
// 0..4 for -180, -90, 0, 90 and 180 degrees.
struct ModulationParams {
    float wetDryMix;  // percent wet
    float depth;      // percent of the sweep
    float feedback;   // percent, -99..99
    float frequency;  // Hz of the sweep, 0..10
    int32_t waveform;
    float delay;      // ms: chorus 0..20, flanger 0..4
    int32_t phase;
};

struct CompressorParams {
    float gain;       // dB after compression, -60..60
    float attack;     // ms, 0.01..500
    float release;    // ms, 50..3000
    float threshold;  // dB, -60..0
    float ratio;      // 1..100
    float predelay;   // ms of look-ahead, 0..4
};

struct DistortionParams {
    float gain;                 // dB, -60..0
    float edge;                 // percent of drive
    float postEqCenter;         // Hz, 100..8000
    float postEqBandwidth;      // Hz, 100..8000
    float preLowpassCutoff;     // Hz, 100..8000
};

struct EchoParams {
    float wetDryMix;   // percent wet
    float feedback;    // percent
    float leftDelay;   // ms, 1..2000
    float rightDelay;  // ms, 1..2000
    int32_t panDelay;  // 1: the repeats cross between the sides
};

struct GargleParams {
    uint32_t rateHz;     // 1..1000
    uint32_t waveShape;  // 0 triangle, 1 square
};

struct I3dl2Params {
    int32_t room;              // mB, -10000..0: level of everything reverberant
    int32_t roomHf;            // mB, -10000..0: its level at the high-frequency reference
    float roomRolloffFactor;   // 0..10 (distance roll-off; no distance here, kept only)
    float decayTime;           // s, 0.1..20
    float decayHfRatio;        // 0.1..2: high-frequency decay time over the decay time
    int32_t reflections;       // mB, -10000..1000
    float reflectionsDelay;    // s, 0..0.3
    int32_t reverb;            // mB, -10000..2000
    float reverbDelay;         // s after the reflections, 0..0.1
    float diffusion;           // percent
    float density;             // percent
    float hfReference;         // Hz, 20..20000
};

struct ParamEqParams {
    float center;     // Hz, 80..16000 (and below half the sample rate)
    float bandwidth;  // semitones, 1..36
    float gain;       // dB, -15..15
};

struct WavesReverbParams {
    float inGain;           // dB, -96..0
    float reverbMix;        // dB, -96..0
    float reverbTime;       // ms, 0.001..3000
    float highFreqRtRatio;  // 0.001..0.999
};

static_assert(sizeof(ModulationParams) == 28 && sizeof(CompressorParams) == 24 && sizeof(DistortionParams) == 20);
static_assert(sizeof(EchoParams) == 20 && sizeof(GargleParams) == 8 && sizeof(I3dl2Params) == 48);
static_assert(sizeof(ParamEqParams) == 12 && sizeof(WavesReverbParams) == 16);

ModulationParams chorusDefaults();
ModulationParams flangerDefaults();
CompressorParams compressorDefaults();
DistortionParams distortionDefaults();
EchoParams echoDefaults();
GargleParams gargleDefaults();
I3dl2Params i3dl2Defaults();
ParamEqParams paramEqDefaults();
WavesReverbParams wavesReverbDefaults();

bool valid(const ModulationParams &p, float maxDelayMs);
bool valid(const CompressorParams &p);
bool valid(const DistortionParams &p);
bool valid(const EchoParams &p);
bool valid(const GargleParams &p);
bool valid(const I3dl2Params &p);
bool valid(const ParamEqParams &p, uint32_t sampleRate);
bool valid(const WavesReverbParams &p);

constexpr float kChorusMaxDelayMs = 20.0f;
constexpr float kFlangerMaxDelayMs = 4.0f;

// Decibels (or millibels) to a linear gain.
float fromDb(float db);
inline float fromMillibels(int32_t mb) { return fromDb(static_cast<float>(mb) / 100.0f); }

}  // namespace velmor::platform::dsp

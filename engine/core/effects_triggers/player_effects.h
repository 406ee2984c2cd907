// A player's channel effects (nine types), equalizer bands (fifty) and EAX environment: switched
// on and off on its channel, their parameters kept in the player across sounds.
//
// Thread contract: the caller holds the player's lock and the player has a sound (its channel is
// not 0). Results are engine result codes; a refused platform call gives its translated error.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmor::engine {

class CPlayer;

inline constexpr int16_t kEaxOff = -1;
inline constexpr int16_t kLastEaxPreset = 25;

// Size of the parameter block of effect `type` (0..8).
std::size_t effectParameterSize(int16_t type);

// 1 when the effect is on, 0 when off.
int32_t effectIsOn(const CPlayer &player, int16_t type);
// Switches the effect off, or on (anew, with the parameters last set through the engine when it
// was already on).
int32_t switchEffect(CPlayer &player, int16_t type, bool on);
// The effect's present parameters; an effect that is off is attached for the read only, so
// this gives the platform's defaults.
int32_t readEffectParameters(CPlayer &player, int16_t type, void *block);
// Keeps `block` as the type's parameters and applies it; -12 when the effect is off.
int32_t writeEffectParameters(CPlayer &player, int16_t type, const void *block);

// The output device's environment: a preset 0..25, or -1 for none (mix volume 0).
int32_t setEaxPreset(CPlayer &player, int16_t preset);

// Band operation: switches the band off, or (re)attaches it at centre Hz, bandwidth semitones
// and gain dB. The ranges are checked by the caller.
int32_t setEqualizerBand(CPlayer &player, int16_t band, float centre, float bandwidth, float gain, bool on);
// A band's gain: the band then lowers by `gain` dB (its stored gain is -gain); -28 when off.
int32_t setEqualizerBandGain(CPlayer &player, int16_t band, int16_t gain);

// Whether the player's (selected) output device has EAX and the full effect set.
// The steps of a load and a close: the stored effects, bands and EAX environment on the new
// channel; the effects and bands off the channel that closes (their settings stay stored).
void reapplyEffects(CPlayer &player);
void removeEffects(CPlayer &player);

bool outputHasEax();
bool outputHasEffects();

}  // namespace velmor::engine

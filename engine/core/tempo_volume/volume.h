// A player's volume and balance, in percent or in the engine's decibel form.
//
// Thread contract: the player functions run on any thread with the player's lock held; they
// store the value and set the channel at once (no slide).
#pragma once

#include <cstdint>

namespace velmor::engine {

class CPlayer;

// The engine's decibel scale is 20 * ln(percent / 100) (natural logarithm); -100 dB stands for
// silence both ways.
float decibelsToPercent(float decibels);
float percentToDecibels(float percent);

// Stores `percent` as the player's volume and sets the channel to it (platform scale 0..1000,
// fraction dropped, limited to that range). 0, or -20 without a sound.
int32_t setPlayerVolume(CPlayer &player, float percent);
// The channel's volume in percent (decibels when `decibels`); -20 without a sound.
float playerVolume(const CPlayer &player, bool decibels);

// Stores `balance` (-50 left .. 50 right) and sets the channel's pan to twice it. 0, or -20
// without a sound.
int32_t setPlayerBalance(CPlayer &player, int16_t balance);
// The channel's pan on the 0 (left) .. 100 (right) scale, 50 for the centre; -20 without a sound.
int16_t playerBalance(const CPlayer &player);

}  // namespace velmor::engine

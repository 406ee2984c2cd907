// Tempo, rate and pitch of a player's tempo stream (their re-application after a load is part
// of the settings re-application of the loaders).
//
// Thread contract: any thread, with the player's lock held. Events go to `events` (raised by
// the caller after the lock is released).
#pragma once

#include <cstdint>

#include "events.h"

namespace velmor::engine {

class CPlayer;

// Tempo in percent, -90..90. 0, -3 out of range, -24 not a tempo stream, -25 refused. Raises
// the duration-changed event with the new duration in whole seconds of caller time.
int32_t setPlayerTempo(CPlayer &player, float tempo, DeferredEvents &events);

// Rate change in percent of the sound's own sample rate, -90..90. 0, -3, -24, -26 refused.
// Raises the duration-changed event.
int32_t setPlayerRate(CPlayer &player, float rate, DeferredEvents &events);

// Pitch in semitones, -50..50. 0, -3, -24, -27 refused. No event.
int32_t setPlayerPitch(CPlayer &player, int16_t semitones);

// Stretch quality, DjStretchQuality. Kept for later sounds; applied to a loaded tempo stream.
// 0, -3, -25 refused.
int32_t setPlayerStretchQuality(CPlayer &player, int16_t quality);

}  // namespace velmor::engine

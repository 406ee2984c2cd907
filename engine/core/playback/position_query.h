// Where a player stands and how long its sound is: status, duration, position and percentage.
//
// Thread contract: every function reads the player's fields and asks the platform; the caller
// holds the player's lock (any thread). Nothing here changes the player.
#pragma once

#include <cstdint>

#include "dj_api.h"
#include "position.h"

namespace velmor::engine {

class CPlayer;

int32_t playerStatus(const CPlayer &player);

// The channel that decodes the sound: the tempo stream's source, or the channel itself.
uint32_t sourceChannel(const CPlayer &player);

// Length of the source in bytes as the platform reports it (all ones when unknown).
uint64_t sourceLengthBytes(const CPlayer &player);

// The sound's duration in seconds of its own time; 0 when the length is unknown.
double soundDurationSeconds(const CPlayer &player);

// The conversion between the sound's time and the caller's time for this player.
TimeScale playerTimeScale(const CPlayer &player);

// Durations in whole milliseconds: of the sound's own time, and as a caller sees it.
uint32_t soundDurationMs(const CPlayer &player);
uint32_t callerDurationMs(const CPlayer &player);

// The playing position in whole milliseconds: of the sound's own time (streams: the last read
// position; modules: the counted time), and in caller time.
uint32_t soundPositionMs(const CPlayer &player);
uint32_t callerPositionMs(const CPlayer &player);

// A module's counted playing time in milliseconds.
uint32_t modulePlayedMs(const CPlayer &player);

// Percent of the duration: streams with fraction, modules in whole steps.
float currentPercentage(const CPlayer &player);

// The platform position for a module at `seconds` whole seconds (the module form).
uint64_t modulePosition(uint32_t seconds);

}  // namespace velmor::engine

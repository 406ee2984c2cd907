// Moving a player's sound: seeking to a position, rewinding and forwarding by a step.
//
// Thread contract: with the player's lock held (any thread). While a stream is moved the
// player's `seeking` flag keeps the poll round away. Events go to `events`; when the outcome
// says so, the caller continues with the next play-list item after raising them, with no lock
// held.
#pragma once

#include <cstdint>

#include "events.h"
#include "playback_end.h"

namespace velmor::engine {

class CPlayer;

enum class MoveDirection { Forward, Backward };

struct MoveOutcome {
    int32_t result = 0;
    EndOutcome end;  // set when the move passed the end of the sound
};

// Seeks to `position` in the player's unit (caller time). -100 for an unknown unit and while
// the player takes part in automatic mixing.
MoveOutcome seekSound(CPlayer &player, uint32_t position, DeferredEvents &events);

// Moves by the player's rewind/forward step (seconds, or percent of the duration).
MoveOutcome stepSound(CPlayer &player, MoveDirection direction, DeferredEvents &events);

}  // namespace velmor::engine

// A player's position triggers: adding and removing them, the poll thread's check and the
// re-arming after loads, rewinding stops and moves.
//
// Thread contract: the caller holds the player's lock (it guards the trigger list against the
// poll thread). Results are engine result codes.
#pragma once

#include <cstdint>

#include "events.h"

namespace velmor::engine {

class CPlayer;

// A trigger at `position` in the player's position unit (percent: 0..100). Two time triggers
// may coexist at different times; the same id, percentage or time twice is refused (-33).
int32_t addTrigger(CPlayer &player, int16_t id, int32_t position);
int32_t removeTrigger(CPlayer &player, int16_t id);

// The poll round's check: fires the triggers the position has reached.
void checkTriggers(CPlayer &player, float percentage, DeferredEvents &events);
// Arms every trigger again (after a load and a rewind on stop).
void rearmTriggers(CPlayer &player);
// After a move only the triggers ahead of the new position are armed again; those at or behind
// it keep their state, so one jumped over fires on the next round.
void rearmTriggersAhead(CPlayer &player);

}  // namespace velmor::engine

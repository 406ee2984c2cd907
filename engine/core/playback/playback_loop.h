// Playing a range round and round without a gap (djPlaySoundFromToLooped): the platform loops
// the channel's region itself, on its decoder thread, and every pass heard comes back as event 0.
//
// Thread contract: with the player's lock held; events go to `events`. A pass's notification
// only posts the pass for the poll round (notification_post.h).
#pragma once

#include <cstdint>

#include "events.h"
#include "player.h"

namespace velmor::engine {

// [from, to) in `unit` (DjPositionUnit, sound time); `to` all ones = the end of the sound.
// DJ_ERR_RANGE for an unknown unit or an empty range, DJ_ERR_OTHER for a module played as such.
int32_t playSoundRangeLooped(CPlayer &player, uint32_t from, uint32_t to, int16_t unit, DeferredEvents &events);

// The poll round: event 0 for each pass of the playing loop heard and not yet reported, as at
// the end of a range played once; none for a loop that has ended meanwhile.
void reportLoopPassesHeard(CPlayer &player, DeferredEvents &events);

// Ends the loop of a looped range, if one plays; the sound stays where it was heard.
void endRangeLoop(CPlayer &player);

}  // namespace velmor::engine

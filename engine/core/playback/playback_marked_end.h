// A play range that the platform ends: the channel is given its end ahead of time, so the sound
// stops at that frame where it is decoded, and the end comes back when it is heard. Polling the
// position instead would stop the sound only after the device holds sound beyond the end, or
// report the end before it is heard.
//
// Thread contract: with the player's lock held; the platform's notification only posts the end
// for the poll round (notification_post.h).
#pragma once

#include "events.h"
#include "playback_end.h"
#include "player.h"

namespace velmor::engine {

// Gives the channel the range's end (`toPosition`) when it lies before the end of the sound and
// the platform can cut there; false when the range's end is left to the poll round.
bool markRangeEnd(CPlayer &player);

// Takes the range's end away from the channel, if it has one.
void unmarkRangeEnd(CPlayer &player);

// The poll round: a range end heard is handled here. Returns the end handling's outcome; `handled` tells whether it ran.
EndOutcome handleMarkedEndHeard(CPlayer &player, DeferredEvents &events, bool *handled);

}  // namespace velmor::engine

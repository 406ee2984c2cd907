// The end of a whole sound, handled when it is heard. The platform notifies the end of a
// channel's sound once its last frame is heard (VP_SYNC_END): the end event, a rewind on the end
// and the play list's next item then come when the listener hears the end, not when the last
// frame was sent to the device.
//
// The poll round still sees the end from the status and the position. Where the platform
// reports the end, the poll round waits for that report and stands in only when it is overdue
// (a sound placed at its end while stopped, a report lost); it handles the ends the platform
// cannot tell itself (modules). An internet stream's own end notification posts here too.
//
// Thread contract: with the player's lock held, except postSoundEndHeard (a platform
// notification: it only posts the end for the poll round, see notification_post.h).
#pragma once

#include <cstdint>

#include "events.h"
#include "playback_end.h"

namespace velmor::engine {

class CPlayer;

// Percentages of a sound's position: its end, and beyond what a position can be off by.
constexpr float kEndPercent = 100.0f;
constexpr float kBeyondEndPercent = 102.0f;

// Asks the platform for the end of the player's new channel (not for modules: their end is
// the poll round's). False when it cannot be had: the poll round then handles the end alone.
bool watchSoundEnd(CPlayer &player);

// The end of `channel` was heard (the platform's notification thread): posted for the poll round.
void postSoundEndHeard(int16_t number, uint32_t channel);

// The poll round: an end heard is handled here. Returns the end handling's outcome; `handled` tells whether it ran.
EndOutcome handleSoundEndHeard(CPlayer &player, DeferredEvents &events, bool *handled);

// Whether the status and percentage show a sound at its end: exactly at 100 %, or stopped
// close to it (a tempo stream's last position is not exact).
bool soundAtItsEnd(int32_t status, float percentage);

// The poll round found the sound at its end: true while the platform's report of that end is
// still to come (the end is handled when heard); false when the poll round handles it now.
bool soundEndStillToBeHeard(CPlayer &player);

// The poll round found the sound away from its end.
void soundEndNotSeen(CPlayer &player);

}  // namespace velmor::engine

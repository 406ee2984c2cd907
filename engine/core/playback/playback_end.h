// What happens when a sound reaches its end or the end of its play range.
//
// Thread contract: with the player's lock held (poll thread, or a caller's move that passes
// the end). Events go to `events`; when the result says so, the caller continues with the next
// play-list item after raising them, without any lock held.
#pragma once

#include "events.h"

namespace velmor::engine {

class CPlayer;

struct EndOutcome {
    bool continueWithList = false;  // list mode 1 with items: load and start the next item
};

// End of the sound: with rewind-on-end the sound is stopped and rewound and "finished" is
// reported; without, "finished" is reported once until the sound is started or moved again.
EndOutcome handleEndOfSound(CPlayer &player, DeferredEvents &events);

// The position has reached the end of the play range: stop at once (no fade), report finished.
EndOutcome handleEndOfRange(CPlayer &player, DeferredEvents &events);

}  // namespace velmor::engine

#include "playback_end.h"

#include "dj_api.h"
#include "playback_control.h"
#include "player.h"
#include "player_steps.h"

namespace velmor::engine {

namespace {

EndOutcome afterFinished(const CPlayer &player) {
    return EndOutcome{player.listMode == 1 && playerSteps().playListItemCount(player) > 0};
}

}  // namespace

EndOutcome handleEndOfSound(CPlayer &player, DeferredEvents &events) {
    if (player.rewindOnEof) {
        // No wait for a buffered tail is needed: the end is handled once it is heard
        // (playback_sound_end.h). The rewind does not depend on rewind-on-stop: a sound left at
        // its end would be reported as finished again on every poll round.
        StopOptions options;
        options.forceRewind = true;
        stopSound(player, options, events);
        player.stopRequested = false;  // ended by itself: an internet stream's watcher says so
        events.add(player.index, DJ_EVENT_SOUND_FINISHED, 0);
        return afterFinished(player);
    }
    if (player.endSignalled) return EndOutcome{};
    events.add(player.index, DJ_EVENT_SOUND_FINISHED, 0);
    player.endSignalled = true;
    return afterFinished(player);
}

EndOutcome handleEndOfRange(CPlayer &player, DeferredEvents &events) {
    stopSound(player, StopOptions{}, events);
    events.add(player.index, DJ_EVENT_SOUND_FINISHED, 0);
    return afterFinished(player);
}

}  // namespace velmor::engine

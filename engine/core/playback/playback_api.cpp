// Exports: playback control.
#include "dj_api.h"
#include "playback_api_shim.h"
#include "playback_control.h"
#include "playback_loop.h"
#include "playback_moves.h"
#include "player_steps.h"

using namespace velmor::engine;

namespace {

// A move that passed the end of the sound in list mode goes on with the next item, after its
// events and without the player's lock.
int32_t runMove(int16_t number, MoveOutcome (*move)(CPlayer &, DeferredEvents &)) {
    // Set inside the locked call and read after it returns, so the next item starts only after the
    // lock is released and the deferred events are raised.
    bool continueWithList = false;
    const int32_t result =
        withLockedPlayer<int32_t>(number, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &player, DeferredEvents &events) {
            // move is a captureless lambda converted to a plain function pointer, which is why
            // runMove cannot pass extra arguments.
            const MoveOutcome outcome = move(player, events);
            continueWithList = outcome.end.continueWithList;
            return outcome.result;
        });
    // Runs with no player lock held, after the events collected by the move have been raised.
    if (continueWithList) playerSteps().continueWithNextListItem(number);
    return result;
}

}  // namespace

extern "C" {

DJ_API int32_t djPlaySound(int16_t player, int32_t loop) {
    // Any nonzero loop means looping; a paused player is resumed by playSound instead of
    // restarted.
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER,
                                     [&](CPlayer &p, DeferredEvents &events) { return playSound(p, loop != 0, events); });
}

DJ_API int32_t djPlaySoundFromTo(int16_t player, uint32_t from, uint32_t to) {
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &events) {
        // from and to are in the player's scaleUnits; a to of 0xFFFFFFFF plays to the end of the
        // sound.
        return playSoundRange(p, from, to, events);
    });
}

DJ_API int32_t djPlaySoundFromToLooped(int16_t player, uint32_t from, uint32_t to, int16_t unit) {
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &events) {
        return playSoundRangeLooped(p, from, to, unit, events);
    });
}

DJ_API int32_t djPauseSound(int16_t player) {
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER,
                                     [](CPlayer &p, DeferredEvents &events) { return pauseSound(p, events); });
}

DJ_API int32_t djResumeSound(int16_t player) {
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER,
                                     [](CPlayer &p, DeferredEvents &events) { return resumeSound(p, events); });
}

DJ_API int32_t djStopSound(int16_t player) {
    // withPlayerLock is used, not withLockedPlayer, because stopSoundFading releases the lock
    // while the fade runs.
    return withPlayerLock<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER,
                                   [](CPlayer &p, PlayerLock &lock, DeferredEvents &events) {
                                       StopOptions options;
                                       // Asks stopSound to raise DJ_EVENT_STOPPED, which it skips
                                       // for net streams.
                                       options.stoppedEvent = true;
                                       return stopSoundFading(p, lock, options, events);
                                   });
}

// Follows the same pattern as runMove, written out because the position argument cannot ride in a
// function pointer.
DJ_API int32_t djSeekSound(int16_t player, uint32_t position) {
    bool continueWithList = false;
    const int32_t result =
        withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &events) {
            const MoveOutcome outcome = seekSound(p, position, events);
            continueWithList = outcome.end.continueWithList;
            return outcome.result;
        });
    if (continueWithList) playerSteps().continueWithNextListItem(player);
    return result;
}

DJ_API int32_t djRewindSound(int16_t player) {
    // Steps backward by the player's seek step; a step past the end in list mode moves on to the
    // next item through runMove.
    return runMove(player, [](CPlayer &p, DeferredEvents &events) { return stepSound(p, MoveDirection::Backward, events); });
}

DJ_API int32_t djForwardSound(int16_t player) {
    return runMove(player, [](CPlayer &p, DeferredEvents &events) { return stepSound(p, MoveDirection::Forward, events); });
}

}  // extern "C"

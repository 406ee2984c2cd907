// Starting, pausing, resuming and stopping a player's sound.
//
// Thread contract: every function runs with the player's lock held (any thread) and adds its
// events to `events`, which the caller raises after releasing the lock. Only stopSoundFading
// waits (for its volume fade), and it releases the lock while it does.
#pragma once

#include <cstdint>

#include "events.h"
#include "player.h"

namespace velmor::engine {

// Plays from where the sound stands (a paused sound resumes). `loop` switches the channel's
// looping on or off.
int32_t playSound(CPlayer &player, bool loop, DeferredEvents &events);

// Plays the range [from, to] given in the player's unit (sound time; percent counts from the
// sound's own duration); `to` all ones means the end of the sound. A paused sound resumes
// instead. -100 for an unknown unit.
int32_t playSoundRange(CPlayer &player, uint32_t from, uint32_t to, DeferredEvents &events);

int32_t pauseSound(CPlayer &player, DeferredEvents &events);

// Resumes a paused sound; a sound held by a move plays on from where the move left it.
int32_t resumeSound(CPlayer &player, DeferredEvents &events);

// Plays on from where the channel stands, watching the current end of range when it lies
// before the end of the sound.
int32_t continuePlaying(CPlayer &player, DeferredEvents &events);

struct StopOptions {
    bool stoppedEvent = false;  // raise "stopped on request"
    bool rewindOnStop = true;   // rewind when the player's rewind-on-stop is set
    bool forceRewind = false;   // rewind whatever rewind-on-stop says (end of sound)
};

// The stop procedure, at once. 0 or the platform's error.
int32_t stopSound(CPlayer &player, const StopOptions &options, DeferredEvents &events);

// The stop procedure after a volume fade over the player's smoothing time, when it is playing.
// `lock` holds the player's lock; it is released while the fade runs and held again on return.
// Meanwhile the player is marked `stopping`: calls on it answer at once, and one that changes
// playback (play, pause, resume, a move, another stop, a load or close) takes over: the fading
// call then only puts the channel's volume back.
int32_t stopSoundFading(CPlayer &player, PlayerLock &lock, const StopOptions &options, DeferredEvents &events);

}  // namespace velmor::engine

// The stream-status watcher: started by each play of an internet stream, it reads the player's
// status every 100 ms and reports "playing" (event 8, data 1) once after the start and after
// each stall, "stalled" (event 8, data 0) on every round that waits for data, and when the
// stream has stopped, how: event 3 after a requested stop, else event 16 (ended by itself).
//
// One watch per player: a newer play, a new sound or the end of the player's workers ends the
// older watch, which then reports nothing more.
//
// Thread contract: start with the player's lock held; endNetStatusWatch without it.
#pragma once

#include <cstdint>

namespace velmor::engine {

class CPlayer;

// djPlaySound of an internet stream: starts the player's watcher.
void startNetStatusWatcher(CPlayer &player);

// Ends the player's watch at once (its thread still has to be joined).
void endNetStatusWatch(int16_t number);

}  // namespace velmor::engine

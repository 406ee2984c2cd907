// BPM detection of a player's sound on a worker thread of the player, over a decoding stream of
// its own, so playback is not disturbed. The result arrives as the BPM event (19) from the worker.
//
// Thread contract: startBpmDetection and startAutomaticBpm run with the player's lock held (they
// only start the worker); the worker takes the lock briefly to read the player and never holds
// it while it detects or raises the event. stopBpmDetection waits for the worker and is called
// without the lock.
#pragma once

#include <cstdint>

namespace velmor::engine {

class CPlayer;

// Starts a detection: 0, DJ_ERR_NOT_MIXING for a sound not loaded for mixing (or none), or
// DJ_ERR_OTHER while a detection runs for the player.
int32_t startBpmDetection(CPlayer &player);

// Starts a detection when automatic detection is on (after mixing loads and speed changes).
void startAutomaticBpm(CPlayer &player);

// Automatic detection, engine-wide, on until switched off; returns the value stored.
int32_t setAutomaticBpm(int32_t on);

// Waits for the player's detection, if one runs (closing and shutdown).
void stopBpmDetection(CPlayer &player);

}  // namespace velmor::engine

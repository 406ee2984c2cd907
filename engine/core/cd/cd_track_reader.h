// The CD track reader: a worker of the player that copies a CD track through a decoding CD
// stream into the player's memory image (cd_track_image.h), so that the image can be loaded
// and played while the copy goes on.
//
// Thread contract: start and stop are called without the player's lock (they take it briefly
// and wait for the worker without it). The worker writes the image behind what it has copied
// while the platform reads the copied part for playback; `memReady` tells the loader that enough
// is in memory, `cdReaderRunning` keeps the worker going. The worker raises event 13 when it
// ends, with no lock held.
#pragma once

#include <cstdint>

namespace velmor::engine {

class CPlayer;

// Starts reading track `track` (from 1) of CD drive `drive` (its number) for player `player`:
// stops a reader already running, releases the player's sound, opens the track, allocates a
// zero-filled image and starts the worker. 0, or -1, -35, -42 (drive in use), -2 (no memory),
// or the platform's error.
int32_t startCdTrackReader(int16_t player, int16_t drive, int32_t track, int16_t listMode, bool forMixing);

// Stops the player's reader if one runs and waits for it; frees the image unless a sound is
// loaded from it (releasing that sound frees it). Safe when no reader runs.
void stopCdTrackReader(CPlayer &player);

}  // namespace velmor::engine

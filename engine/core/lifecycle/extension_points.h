// Steps of other engine areas that loading, closing and shutdown run.
//
// Each function is defined by the area that owns it (playback, effects, triggers, BPM, faders,
// play lists, CD tracks, visual feedback). Until that area defines it, the weak stand-in in
// extension_points.cpp is linked instead, so the engine works without the area: a stand-in does
// the least that keeps the described behaviour (or nothing).
//
// Unless stated otherwise the caller holds the player's lock (recursive, so a definition may
// take it again) and no event may be raised inside: add events to `events`.
#pragma once

#include <cstdint>

#include "events.h"
#include "player.h"

namespace velmor::engine {

// The stop procedure without the stopped event (playback). 0 or a result code.
int32_t stopSoundWithoutEvent(CPlayer &player, DeferredEvents &events);

// Switches the player's stored effects and equalizer bands on again on its new channel and,
// for a sound that is not a tempo stream, re-applies its EAX environment (effects).
void reapplyEffects(CPlayer &player);

// Re-arms all of the player's triggers (triggers).
void rearmTriggers(CPlayer &player);

// Starts BPM detection for the player when automatic detection is on (BPM). May start a thread.
void startAutomaticBpm(CPlayer &player);

// For a fader in two-player mode: its total mixing time plus its mix time, in whole seconds;
// -1 when the fader does not exist or is not in two-player mode (faders).
int32_t faderMixingSeconds(int16_t faderIndex);

// The number of the play list's current item (play lists).
int32_t currentPlayListItem(CPlayer &player);

// Starts the CD track reader of `drive` (its number) and `track` for the player; 0 or a result
// code (CD tracks). Called without the player's lock held.
int32_t startCdTrackReader(int16_t player, int16_t drive, int32_t track, int16_t listMode, bool forMixing);

// Builds the sound-card mixer list (mixers). Runs once when the engine library is loaded, before
// any dj call; must not fail the load.
void enumerateMixersOnLoad();

// Ends the visual feedback refresh timer if it runs (visual feedback; djExit, no lock held).
void stopFeedbackRefreshTimer();

}  // namespace velmor::engine

// Steps of other engine areas that playback control and the poll round run.
//
// Each is defined by the area that owns it (play lists, visual feedback, faders, triggers,
// recorders, internet streams). Until that area defines it, the weak stand-in in
// playback_hooks.cpp is linked instead and does nothing (or reports "none").
//
// Unless stated otherwise the caller holds the player's lock (recursive, so a definition may
// take it again) and no event may be raised inside: add events to `events`.
#pragma once

#include <cstdint>

#include "events.h"

namespace velmor::engine {

class CPlayer;

// ---- play lists ----
// Number of items in the player's play list (0 when it has none).
int32_t playListItemCount(const CPlayer &player);
// Loads and starts the next play-list item after the sound finished in list mode 1. Called
// without any lock held, on the thread that noticed the end (poll thread or a caller's move).
void continueWithNextListItem(int16_t player);

// ---- visual feedback ----
// Tells every visual feedback object of the player that playback stopped.
void notifyFeedbackStopped(CPlayer &player);
// Poll round, stopped player: tells the waveform (kind 3) feedback, if any, that playback stopped.
void notifyWaveformStopped(CPlayer &player);
// Poll round, playing player: when a waveform feedback exists and its window still exists, reads
// 2048 bytes of sample data into the tail of the player's sample buffer and hands them to it.
void feedWaveform(CPlayer &player);

// ---- faders ----
// Poll round, playing player with a mix point: starts the automatic mix once the percentage
// reaches it.
void checkMixPoint(CPlayer &player, float percentage, DeferredEvents &events);

// ---- triggers ----
// Poll round, playing player with triggers: fires the triggers the position has reached.
void checkTriggers(CPlayer &player, float percentage, DeferredEvents &events);
// After a relative move: re-arms the triggers that lie ahead of the new position.
void rearmTriggersAhead(CPlayer &player);

// ---- recorders ----
// Poll round, once per round after the players: raises the level event of every recorder that
// has a channel. Called without any lock held.
void reportRecorderLevels();

// ---- internet streams ----
// djPlaySound of an internet stream: starts the player's internet status watcher.
void startNetStatusWatcher(CPlayer &player);

}  // namespace velmor::engine

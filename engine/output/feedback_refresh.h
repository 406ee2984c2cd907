// The refresh of the players' level displays: every 50 ms, for each playing player, the level
// event and a new picture on its VU meter, spectrum and oscilloscope; and the waveform's feed
// from the poll thread.
//
// Thread contract: the pass runs on the refresh timer's thread; a pass never overlaps another.
// It takes each player's lock only if it is free (a busy player is left for the next pass), and
// raises the level event after releasing it. Nothing in a pass allocates.
#pragma once

#include <cstdint>

#include "player.h"

namespace velmor::engine {

// Starts the 50 ms refresh timer unless it runs. Any thread.
void startFeedbackRefreshTimer();
// Ends the timer and waits for a running pass to finish. Not from inside a pass.
void stopFeedbackRefreshTimer();

// One pass over every player (what the timer runs).
void runFeedbackRefreshPass();

// Poll thread, playing player (lock held): 512 frames of sample data into the waveform and a
// stroke, when the player has a waveform on a window.
void feedWaveformDisplay(CPlayer &player);
// Poll thread, stopped player (lock held): the waveform starts again at the left edge.
void rewindWaveformDisplay(CPlayer &player);

}  // namespace velmor::engine

// A player's four displays (VU meter, spectrum, oscilloscope, waveform): creating them,
// showing, changing their window and record, the waveform zoom, and clearing them on stop.
//
// Every function here is called with the player's lock held; that lock also guards the
// refreshes, so a display is never rebuilt, shown or destroyed while it is being drawn.
// Kinds outside 0 to 3 are accepted and change nothing (the fader graph lives with the faders).
#pragma once

#include <cstdint>

#include "player.h"

namespace velmor::engine {

// 0, or DJ_ERR_FEEDBACK_EXISTS when the player has a display of that kind already. The new
// display is hidden; its canvas is built when `window` is not null.
int32_t createDisplay(CPlayer &player, int16_t kind, uint32_t window);

// Sets the display's visible flag; showing clears it to its background at once. 0.
int32_t showDisplay(CPlayer &player, int16_t kind, bool show);

// Gives the display a new window and rebuilds it at that window's size. 0.
int32_t setDisplayWindow(CPlayer &player, int16_t kind, uint32_t window);

// The display's live configuration record, or null when there is none.
void *displayConfig(CPlayer &player, int16_t kind);

// Copies the caller's record over the display's (when it exists and has a window) and rebuilds
// it. 0, or DJ_ERR_RANGE for a null record.
int32_t setDisplayConfig(CPlayer &player, int16_t kind, const void *record);

// The waveform's zoom, or DJ_ERR_NO_FEEDBACK without a waveform display.
int16_t waveformZoom(CPlayer &player);
// DJ_ERR_RANGE outside 20 to 200; else 0, and the waveform (if any) takes the zoom.
int32_t setWaveformZoom(CPlayer &player, int16_t zoom);

// Playback stopped: every display clears to its background once.
void clearDisplaysOnStop(CPlayer &player);

}  // namespace velmor::engine

// What a mix does on the two players when the fader's timers fire: the incoming player starts
// silently at its cue point and slides up to the target volume; the outgoing player slides down
// to silence (or is braked to a standstill) and stops. With the volume watchers that report the
// volume during a slide and the notifications at the end of a slide.
//
// Thread contract: the two starts run on the fade timers' thread without any lock held; the
// slide-end notifications on the platform's notification thread; the watchers and the brake on
// threads of their own kept in the player (fadeInWatchThread, fadeOutWatchThread, brakeThread).
// Watchers never take the player's lock (they read the channel they were started on); the brake
// takes it only for the fade-out end. Player fields are read and written under the player's lock.
#pragma once

#include <cstdint>

namespace velmor::engine {

class CPlayer;

// Fade-in start of player `number` (its fader is the player's fader).
void startFadeIn(int16_t number);

// Fade-out start of player `number`.
void startFadeOut(int16_t number);

// Ends the player's watchers and brake and waits for them. Call without the player's lock.
void stopPlayerFades(CPlayer &player);

}  // namespace velmor::engine

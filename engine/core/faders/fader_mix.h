// Starting a mix: the choice of incoming and outgoing player, the play-list mix step that loads
// the next item, the arming of the fade timers, and the mix-point check of the poll round.
//
// Thread contract: startMix and the play-list mix step run without any engine lock held (they
// lock players one at a time, load sounds and raise events); one mix start runs at a time for a
// fader (its `mixing` lock). checkMixPoint runs in the poll round under the player's lock and
// only hands the mix to the fade timers' thread, where it runs without that lock.
#pragma once

#include <cstdint>

#include "events.h"

namespace velmor::engine {

class CPlayer;

// djStartManualFading: 0 when a mix was started, or a result code (-100 also while another mix
// start of the same fader is running).
int32_t startMix(int16_t fader);

// Poll round, playing player: hands the automatic mix to the timers' thread once `percentage`
// reaches the player's mix point. Caller holds the player's lock.
void checkMixPoint(CPlayer &player, float percentage, DeferredEvents &events);

// The play list of a player attached to a fader is executed by the fader: the play-list mix
// step of the player's fader.
void runFaderListMixStep(int16_t player);

}  // namespace velmor::engine

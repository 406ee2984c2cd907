// The engine's faders: adding, finding, attaching players (djFaderInit), detaching them
// (djFaderExit), and what other areas ask of a fader.
//
// Thread contract: any thread, no engine lock held, unless a function says otherwise.
#pragma once

#include <cstdint>

#include "dj_api.h"

namespace velmor::engine {

class CFader;
class CPlayer;

// Appends a fader with the default configuration; returns 0.
int16_t addFader(int16_t id, int16_t playerBase);

// The fader with that number, or null.
CFader *findFader(int16_t number);

// djFaderInit: its checks in their order, then the players are attached. 0 or a result code.
int32_t initFader(int16_t fader, int16_t mode, int16_t a, int16_t b);

// djFaderExit: detaches both players. 0, or -100 for no such fader or a missing player.
int32_t exitFader(int16_t fader);

// The fader's total mixing time in ms, or -100 for no such fader.
int32_t faderTotalMixingTime(int16_t fader);

// For a fader in two-player mode: its total mixing time plus its mix time in whole seconds;
// -1 for no such fader or another mode. Caller may hold a player's lock.
int32_t faderMixingSeconds(int16_t faderIndex);

// The BPM range word of the fader's configuration (minimum in the low 16 bits, maximum in the
// high); 0 for no such fader. Caller may hold a player's lock.
uint32_t faderBpmRange(int16_t faderIndex);

// djExit, before the players go: kills every armed fade timer and waits for a running one.
void stopFaders();

}  // namespace velmor::engine

// The faders' steps in the engine's per-player table.
#include "fader.h"
#include "fader_mix.h"
#include "faders.h"
#include "player.h"
#include "player_fades.h"
#include "player_steps.h"

namespace velmor::engine {

// Fills the fader entries of the per-player step table with plain functions of the fader code.
void registerFaderSteps(PlayerSteps &steps) {
    // The unary plus turns the captureless lambda into a function pointer; the player's fader
    // index picks the fader.
    steps.faderMixingSeconds = +[](const CPlayer &player) { return faderMixingSeconds(player.faderIndex); };
    steps.faderListMixStep = &runFaderListMixStep;
    steps.checkMixPoint = &checkMixPoint;
    steps.stopPlayerFades = &stopPlayerFades;
    steps.stopFaders = &stopFaders;
}

}  // namespace velmor::engine

#include "player_steps.h"

namespace velmor::engine {

namespace {

// Every area that exists registers its steps here; an area not listed leaves its entries empty.
PlayerSteps buildPlayerSteps() {
    PlayerSteps steps;
    registerPlayListSteps(steps);
    registerFileInfoSteps(steps);
    registerEffectsTriggersSteps(steps);
    registerFeedbackSteps(steps);
    registerRecorderSteps(steps);
    registerMixerSteps(steps);
    registerCdSteps(steps);
    registerBpmSteps(steps);
    registerFaderSteps(steps);
    registerInternetSteps(steps);
    registerExportSteps(steps);
    return steps;
}

}  // namespace

const PlayerSteps &playerSteps() {
    static const PlayerSteps steps = buildPlayerSteps();
    return steps;
}

}  // namespace velmor::engine

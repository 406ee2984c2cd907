// What loading, closing, moves and the poll round ask of effects and triggers.
#include "player_effects.h"
#include "player_steps.h"
#include "player_triggers.h"

namespace velmor::engine {

void registerEffectsTriggersSteps(PlayerSteps &steps) {
    steps.reapplyEffects = &reapplyEffects;
    steps.removeEffects = &removeEffects;
    steps.rearmTriggers = &rearmTriggers;
    steps.rearmTriggersAhead = &rearmTriggersAhead;
    steps.checkTriggers = &checkTriggers;
}

}  // namespace velmor::engine

// Exports: position triggers.
#include "dj_api.h"
#include "playback_api_shim.h"
#include "player_triggers.h"

using namespace velmor::engine;

extern "C" {

DJ_API int32_t djAddTrigger(int16_t player, int16_t id, int32_t position) {
    // addTrigger's codes pass straight through; an unknown player gives DJ_ERR_NO_PLAYER.
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        return addTrigger(p, id, position);
    });
}

DJ_API int32_t djRemoveTrigger(int16_t player, int16_t id) {
    // The same shape for removal, returning removeTrigger's code.
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        return removeTrigger(p, id);
    });
}

}  // extern "C"

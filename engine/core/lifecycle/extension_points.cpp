// Weak stand-ins for the steps of extension_points.h; a strong definition elsewhere replaces
// each one at link time.
#include "extension_points.h"

#include "platform_api.h"

#define VELMOR_STAND_IN __attribute__((weak))

namespace velmor::engine {

VELMOR_STAND_IN int32_t stopSoundWithoutEvent(CPlayer &player, DeferredEvents & /*events*/) {
    player.stopRequested = true;
    if (!platform().core.BASS_ChannelStop(player.channel)) return lastPlatformError();
    return DJ_OK;
}

VELMOR_STAND_IN void reapplyEffects(CPlayer & /*player*/) {}

VELMOR_STAND_IN void rearmTriggers(CPlayer & /*player*/) {}

VELMOR_STAND_IN void startAutomaticBpm(CPlayer & /*player*/) {}

VELMOR_STAND_IN int32_t faderMixingSeconds(int16_t /*faderIndex*/) { return -1; }

VELMOR_STAND_IN int32_t currentPlayListItem(CPlayer & /*player*/) { return 0; }

VELMOR_STAND_IN int32_t startCdTrackReader(int16_t /*player*/, int16_t /*drive*/, int32_t /*track*/,
                                           int16_t /*listMode*/, bool /*forMixing*/) {
    return DJ_ERR_OTHER;
}

VELMOR_STAND_IN void enumerateMixersOnLoad() {}

VELMOR_STAND_IN void stopFeedbackRefreshTimer() {}

}  // namespace velmor::engine

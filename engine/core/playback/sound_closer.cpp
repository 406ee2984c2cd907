#include "sound_closer.h"

#include <mutex>

#include "dj_api.h"
#include "events.h"
#include "playback_control.h"
#include "platform_api.h"
#include "player.h"
#include "player_steps.h"
#include "sound_overview.h"

namespace velmor::engine {

int32_t closeSound(int16_t number) {
    CPlayer *player = lookupPlayer(number);
    if (!player) return DJ_ERR_NO_PLAYER;
    stopSoundOverview(number);  // before any lock: its worker is joined

    DeferredEvents events;  // raised after every lock below is released
    {
        PlayerLock lock(player->mutex);
        if (player->channel == 0) return DJ_ERR_NO_SOUND;
        const int32_t stopped = stopSoundFading(*player, lock, StopOptions{}, events);
        if (stopped != DJ_OK) return stopped;
    }
    playerSteps().stopCdTrackReader(*player);  // workers may need the player's lock to end
    playerSteps().stopPlayerWorkers(*player);
    playerSteps().stopPlayerFades(*player);
    playerSteps().stopNetWorkers(*player);

    std::lock_guard lock(player->mutex);
    playerSteps().removeEffects(*player);
    platform().core.BASS_SetEAXParameters(-1, 0.0f, -1.0f, -1.0f);  // keep the environment, mix 0
    releaseSound(*player);
    player->reset();
    events.add(number, DJ_EVENT_CLOSED, 0);
    return DJ_OK;
}

}  // namespace velmor::engine

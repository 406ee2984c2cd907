#include "sound_closer.h"

#include <mutex>

#include "dj_api.h"
#include "events.h"
#include "extension_points.h"
#include "platform_api.h"
#include "player.h"

namespace velmor::engine {

namespace {

void removeEffects(CPlayer &player) {
    const PlatformCore &core = platform().core;
    for (EffectSlot &effect : player.effects) {
        if (effect.handle != 0) core.BASS_ChannelRemoveFX(player.channel, effect.handle);
        effect.handle = 0;
    }
    for (EqualizerBand &band : player.eqBands) {
        if (band.handle != 0) core.BASS_ChannelRemoveFX(player.channel, band.handle);
        band.handle = 0;
    }
}

}  // namespace

int32_t closeSound(int16_t number) {
    CPlayer *player = lookupPlayer(number);
    if (!player) return DJ_ERR_NO_PLAYER;

    DeferredEvents events;  // raised after every lock below is released
    {
        std::lock_guard lock(player->mutex);
        if (player->channel == 0) return DJ_ERR_NO_SOUND;
        const int32_t stopped = stopSoundWithoutEvent(*player, events);
        if (stopped != DJ_OK) return stopped;
    }
    stopCdTrackReader(*player);  // the reader may need the player's lock to end

    std::lock_guard lock(player->mutex);
    removeEffects(*player);
    platform().core.BASS_SetEAXParameters(-1, 0.0f, -1.0f, -1.0f);  // keep the environment, mix 0
    releaseSound(*player);
    player->reset();
    events.add(number, DJ_EVENT_CLOSED, 0);
    return DJ_OK;
}

}  // namespace velmor::engine

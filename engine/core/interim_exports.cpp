// Weak stand-ins for exports of other engine areas that loading calls (volume and balance,
// file analysis). The area's own definition replaces each one at link time; until then these
// keep loading complete.
#include <cmath>
#include <mutex>

#include "dj_api.h"
#include "platform_api.h"
#include "player.h"

#define VELMOR_STAND_IN __attribute__((weak))

using velmor::engine::CPlayer;

extern "C" {

DJ_API VELMOR_STAND_IN int16_t djSetPlayerVolume(int16_t number, float volume, int16_t scale) {
    if (scale == 1) volume = volume == -100.0f ? 0.0f : 100.0f * std::exp(volume / 20.0f);
    CPlayer *player = velmor::engine::lookupPlayer(number);
    if (!player) return DJ_ERR_NO_PLAYER;
    std::lock_guard lock(player->mutex);
    if (player->channel == 0) return DJ_ERR_NO_SOUND;
    player->volume = volume;
    velmor::engine::platform().core.BASS_ChannelSetAttributes(player->channel, -1, static_cast<int32_t>(volume * 10.0f), -101);
    return DJ_OK;
}

DJ_API VELMOR_STAND_IN int16_t djSetPlayerBalance(int16_t number, int16_t balance) {
    CPlayer *player = velmor::engine::lookupPlayer(number);
    if (!player) return DJ_ERR_NO_PLAYER;
    std::lock_guard lock(player->mutex);
    if (player->channel == 0) return DJ_ERR_NO_SOUND;
    player->balance = balance;
    velmor::engine::platform().core.BASS_ChannelSetAttributes(player->channel, -1, -1, balance * 2);
    return DJ_OK;
}

DJ_API VELMOR_STAND_IN int32_t djAnalyzeFile(int16_t number) {
    return velmor::engine::lookupPlayer(number) ? DJ_OK : DJ_ERR_NO_PLAYER;
}

}  // extern "C"

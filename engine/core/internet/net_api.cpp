// Exports: internet streams.
#include <mutex>
#include <string>

#include "api_guard.h"
#include "dj_api.h"
#include "net_loader.h"
#include "player.h"

using namespace velmor::engine;

namespace {

// A flag of the player's sound: -1 for an unknown player, -20 without a sound.
int32_t soundFlag(int16_t number, bool CPlayer::*flag) {
    // The player's lock is held while the channel and the flag are read together.
    return guarded<int32_t>(DJ_ERR_OTHER, [&]() -> int32_t {
        CPlayer *player = lookupPlayer(number);
        if (!player) return DJ_ERR_NO_PLAYER;
        std::lock_guard lock(player->mutex);
        if (player->channel == 0) return DJ_ERR_NO_SOUND;
        // The member pointer selects which flag is read, such as isNetStream or isShoutcast.
        return (*player).*flag ? 1 : 0;
    });
}

}  // namespace

extern "C" {

DJ_API int32_t djLoadInternetStream(int16_t player, const char *address) {
    // A null address is passed on as an empty string; listMode 0 makes this a direct load, not a
    // play-list item.
    return guarded<int32_t>(DJ_ERR_OTHER, [&] { return startInternetLoad(player, address ? address : "", 0); });
}

DJ_API int32_t djIsFromInternet(int16_t player) { return soundFlag(player, &CPlayer::isNetStream); }

DJ_API int32_t djIsShoutcast(int16_t player) { return soundFlag(player, &CPlayer::isShoutcast); }

}  // extern "C"

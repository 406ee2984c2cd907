#include "net_syncs.h"

#include <cstdint>
#include <mutex>

#include "dj_api.h"
#include "events.h"
#include "platform_api.h"
#include "playback_end.h"
#include "player.h"
#include "player_steps.h"

namespace velmor::engine {

namespace {

int16_t playerOfUser(void *user) { return static_cast<int16_t>(reinterpret_cast<intptr_t>(user)); }
void *userOfPlayer(int16_t number) { return reinterpret_cast<void *>(static_cast<intptr_t>(number)); }

void onMetadata(VpHandle, VpHandle, uint32_t, void *user) { raiseEvent(playerOfUser(user), DJ_EVENT_NET_METADATA, 0); }

void onDownloaded(VpHandle, VpHandle, uint32_t, void *user) {
    raiseEvent(playerOfUser(user), DJ_EVENT_NET_DOWNLOADED, 0);
}

// The end of the stream: the end handling of playback (the poll round leaves an internet
// stream's end to this notification, its length being an estimate until then).
void onEnd(VpHandle, VpHandle channel, uint32_t, void *user) {
    const int16_t number = playerOfUser(user);
    CPlayer *player = findPlayer(number);
    if (!player) return;
    bool continueWithList = false;
    {
        DeferredEvents events;
        std::lock_guard lock(player->mutex);
        if (player->channel != channel) return;
        continueWithList = handleEndOfSound(*player, events).continueWithList;
    }
    if (continueWithList) playerSteps().continueWithNextListItem(number);
}

}  // namespace

void attachNetNotifications(CPlayer &player) {
    const PlatformCore &core = platform().core;
    void *user = userOfPlayer(player.index);
    core.BASS_ChannelSetSync(player.channel, VP_SYNC_META, 0, onMetadata, user);
    core.BASS_ChannelSetSync(player.channel, VP_SYNC_DOWNLOAD, 0, onDownloaded, user);
    core.BASS_ChannelSetSync(player.channel, VP_SYNC_END, 0, onEnd, user);
}

}  // namespace velmor::engine

#include "net_syncs.h"

#include <cstdint>

#include "dj_api.h"
#include "events.h"
#include "notification_post.h"
#include "platform_api.h"
#include "playback_sound_end.h"
#include "player.h"

namespace velmor::engine {

namespace {

void onMetadata(VpHandle, VpHandle, uint32_t, void *user) {
    raiseEvent(playerOfNotification(user), DJ_EVENT_NET_METADATA, 0);
}

void onDownloaded(VpHandle, VpHandle, uint32_t, void *user) {
    raiseEvent(playerOfNotification(user), DJ_EVENT_NET_DOWNLOADED, 0);
}

// The end of the stream: the end handling of playback (the poll round leaves an internet
// stream's end to this notification, its length being an estimate until then), run by the poll
// round.
void onEnd(VpHandle, VpHandle channel, uint32_t, void *user) { postSoundEndHeard(playerOfNotification(user), channel); }

}  // namespace

void attachNetNotifications(CPlayer &player) {
    const PlatformCore &core = platform().core;
    void *user = notificationUser(player.index);
    core.BASS_ChannelSetSync(player.channel, VP_SYNC_META, 0, onMetadata, user);
    core.BASS_ChannelSetSync(player.channel, VP_SYNC_DOWNLOAD, 0, onDownloaded, user);
    core.BASS_ChannelSetSync(player.channel, VP_SYNC_END, 0, onEnd, user);
}

}  // namespace velmor::engine

/*
 * Lets the platform end a play range: markRangeEnd sets the channel's end at `toPosition` plus an
 * end sync. Its callback stores the sync id in `endHeard` and wakes the poll thread.
 * handleMarkedEndHeard then runs the range-end handling only if that id and channel are still
 * current.
 */
#include "playback_marked_end.h"

#include "dj_api.h"
#include "notification_post.h"
#include "poll_thread.h"
#include "platform_api.h"
#include "position_query.h"

namespace velmor::engine {

namespace {

const PlatformCore &core() { return platform().core; }

// The range's end was heard (the platform's notification thread): the poll round handles it.
void endHeard(VpHandle sync, VpHandle, uint32_t, void *user) {
    CPlayer *player = findPlayer(playerOfNotification(user));
    if (!player) return;
    player->endHeard.store(sync);
    wakePollThread();
}

}  // namespace

bool markRangeEnd(CPlayer &player) {
    unmarkRangeEnd(player);
    // A module's positions are its own (orders and rows), not frames the platform could cut at.
    if (player.isModule) return false;
    // Internet streams, and ranges reaching the sound's end, get no mark.
    if (player.isNetStream || player.toPosition >= sourceLengthBytes(player)) return false;
    if (!core().VP_ChannelSetEnd(player.channel, player.toPosition)) return false;
    player.endSync =
        core().BASS_ChannelSetSync(player.channel, VP_SYNC_END, 0, &endHeard, notificationUser(player.index));
    // Without a sync the channel would stop unreported, so its end is taken back.
    if (player.endSync == 0) {
        core().VP_ChannelSetEnd(player.channel, 0);
        return false;
    }
    player.endChannel = player.channel;
    player.endHeard.store(0);
    return true;
}

void unmarkRangeEnd(CPlayer &player) {
    if (player.endSync == 0) return;
    if (player.endChannel == player.channel) {
        core().BASS_ChannelRemoveSync(player.channel, player.endSync);
        core().VP_ChannelSetEnd(player.channel, 0);
    }
    player.endSync = 0;
    player.endChannel = 0;
    player.endHeard.store(0);
}

EndOutcome handleMarkedEndHeard(CPlayer &player, DeferredEvents &events, bool *handled) {
    *handled = false;
    const uint32_t sync = player.endHeard.exchange(0);
    // A zero id, or one from an earlier mark or channel, is ignored.
    if (sync == 0 || sync != player.endSync || player.channel != player.endChannel) return {};
    *handled = true;
    return handleEndOfRange(player, events);
}

}  // namespace velmor::engine

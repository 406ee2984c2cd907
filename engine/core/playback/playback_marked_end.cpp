#include "playback_marked_end.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "dj_api.h"
#include "platform_api.h"
#include "position_query.h"
#include "player_steps.h"

namespace velmor::engine {

namespace {

const PlatformCore &core() { return platform().core; }

void *userOf(int16_t number) { return reinterpret_cast<void *>(static_cast<intptr_t>(number)); }

// How long the notification tries for the player's lock. A caller may keep it while it frees a
// channel, which waits for the notification thread: the poll round takes the end over then.
constexpr auto kLockTries = std::chrono::milliseconds(50);

bool lockWithin(PlayerLock &lock) {
    const auto until = std::chrono::steady_clock::now() + kLockTries;
    while (!lock.try_lock()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// The range's end was heard (the platform's notification thread).
void endHeard(VpHandle sync, VpHandle, uint32_t, void *user) {
    const auto number = static_cast<int16_t>(reinterpret_cast<intptr_t>(user));
    CPlayer *player = findPlayer(number);
    if (!player) return;
    player->endHeard.store(sync);
    EndOutcome end;
    {
        DeferredEvents events;
        PlayerLock lock(player->mutex, std::defer_lock);
        if (!lockWithin(lock)) return;
        bool handled = false;
        end = handleMarkedEndHeard(*player, events, &handled);
    }
    if (end.continueWithList) playerSteps().continueWithNextListItem(number);
}

}  // namespace

bool markRangeEnd(CPlayer &player) {
    unmarkRangeEnd(player);
    // A module's positions are its own (orders and rows), not frames the platform could cut at.
    if (player.isModule) return false;
    if (player.isNetStream || player.toPosition >= sourceLengthBytes(player)) return false;
    if (!core().VP_ChannelSetEnd(player.channel, player.toPosition)) return false;
    player.endSync = core().BASS_ChannelSetSync(player.channel, VP_SYNC_END, 0, &endHeard, userOf(player.index));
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
    if (sync == 0 || sync != player.endSync || player.channel != player.endChannel) return {};
    *handled = true;
    return handleEndOfRange(player, events);
}

}  // namespace velmor::engine

/*
 * Plays a byte region of the channel round and round with the platform's own loop region, and
 * turns each heard pass into a finished event. playSoundRangeLooped converts the range to bytes,
 * drops any earlier loop or marked end, then sets the region and a loop sync. The sync's callback
 * posts passes into the atomic `passesHeard`, with the loop's sync in the high 32 bits and a count
 * in the low 32 bits. reportLoopPassesHeard drains them in the poll round. `loopSync` and
 * `loopChannel` tell the current loop from a stale one, and endRangeLoop clears both.
 */
#include "playback_loop.h"

#include <algorithm>

#include "dj_api.h"
#include "notification_post.h"
#include "platform_api.h"
#include "playback_control.h"
#include "playback_marked_end.h"
#include "position.h"
#include "position_query.h"
#include "start_gap.h"
#include "poll_thread.h"

namespace velmor::engine {

namespace {

const PlatformCore &core() { return platform().core; }

// Reported at a time; the rest stays posted for the next handling.
constexpr uint32_t kPassesPerBatch = 4;

// For example, sync 7 with 3 passes packs to 0x0000000700000003.
uint64_t postedPasses(uint32_t sync, uint32_t count) { return (uint64_t{sync} << 32) | count; }

// Adds `count` passes of the loop `sync`; passes of an earlier loop still posted are dropped.
void postPasses(CPlayer &player, uint32_t sync, uint32_t count) {
    // The notification thread and the poll round both write this value, so it is updated by
    // compare-exchange. Posting 1 onto (5, 2) for sync 6 gives (6, 1).
    uint64_t posted = player.passesHeard.load();
    uint64_t next = 0;
    do {
        const bool sameLoop = static_cast<uint32_t>(posted >> 32) == sync;
        next = postedPasses(sync, (sameLoop ? static_cast<uint32_t>(posted) : 0) + count);
    } while (!player.passesHeard.compare_exchange_weak(posted, next));
}

// A pass of the loop was heard (the platform's notification thread): the poll round reports it.
void passHeard(VpHandle sync, VpHandle, uint32_t, void *user) {
    CPlayer *player = findPlayer(playerOfNotification(user));
    if (!player) return;
    postPasses(*player, sync, 1);
    wakePollThread();
}

}  // namespace

int32_t playSoundRangeLooped(CPlayer &player, uint32_t from, uint32_t to, int16_t unit, DeferredEvents &events) {
    if (unit < DJ_UNIT_MILLISECONDS || unit > DJ_UNIT_PERCENT) return DJ_ERR_RANGE;
    if (player.isModule && !player.isTempoStream) return DJ_ERR_OTHER;
    constexpr uint32_t kToEnd = 0xFFFFFFFFu;
    const uint32_t durationMs = soundDurationMs(player);
    const auto fromMs = unitValueToMilliseconds(from, unit, durationMs);
    // `to` all ones stands for the sound's full duration rather than a unit value.
    const auto toMs = to == kToEnd ? std::optional<uint64_t>(durationMs) : unitValueToMilliseconds(to, unit, durationMs);
    if (!fromMs || !toMs) return DJ_ERR_RANGE;
    if (*toMs <= *fromMs) return DJ_ERR_RANGE;
    const uint64_t fromBytes = core().BASS_ChannelSeconds2Bytes(player.channel, static_cast<float>(*fromMs / 1000.0));
    const uint64_t toBytes = core().BASS_ChannelSeconds2Bytes(player.channel, static_cast<float>(*toMs / 1000.0));
    if (fromBytes == VP_FAILED_64 || toBytes == VP_FAILED_64) return lastPlatformError();

    // Any earlier loop or marked range end is removed first, so an old sync cannot report against
    // this range.
    endRangeLoop(player);
    unmarkRangeEnd(player);
    player.stopping = false;
    player.stopRequested = false;
    player.held = false;
    VpChannelInfo info{};
    // The channel's whole-sound loop flag is cleared so that only the region set next repeats.
    if (!core().BASS_ChannelGetInfo(player.channel, &info) ||
        !core().BASS_ChannelSetFlags(player.channel, info.flags & ~uint32_t{VP_SAMPLE_LOOP}) ||
        !core().VP_ChannelSetLoop(player.channel, fromBytes, toBytes))
        return lastPlatformError();
    player.loopSync =
        core().BASS_ChannelSetSync(player.channel, VP_SYNC_LOOP, 0, &passHeard, notificationUser(player.index));
    player.loopChannel = player.channel;
    player.fromPosition = player.lastPosition = fromBytes;
    // With the end at the source's length and `toActive` off, the poll round's range-end check
    // never stops the loop.
    player.toPosition = sourceLengthBytes(player);  // the range never ends by itself
    player.toActive = false;
    if (!core().BASS_ChannelPlay(player.channel, 0)) {
        const int32_t result = lastPlatformError();
        endRangeLoop(player);
        return result;
    }
    startGapUsed(player);
    player.playStartTick = tickCountMs();
    player.endSignalled = false;
    events.add(player.index, DJ_EVENT_PLAYING, 0);
    return DJ_OK;
}

void reportLoopPassesHeard(CPlayer &player, DeferredEvents &events) {
    if (player.passesHeard.load() == 0) return;
    // The exchange takes whatever was posted up to this moment. A pass posted after the load is
    // kept too.
    const uint64_t posted = player.passesHeard.exchange(0);
    const auto sync = static_cast<uint32_t>(posted >> 32);
    const auto count = static_cast<uint32_t>(posted);
    // Passes of a loop that has since been replaced, or of a channel no longer loaded, are
    // dropped.
    if (count == 0 || sync != player.loopSync || player.channel != player.loopChannel) return;
    // With 6 passes posted, 4 are reported now and 2 are posted back under the same sync.
    const uint32_t now = std::min(count, kPassesPerBatch);
    if (count > now) postPasses(player, sync, count - now);
    for (uint32_t pass = 0; pass < now; ++pass) events.add(player.index, DJ_EVENT_SOUND_FINISHED, 0);
}

void endRangeLoop(CPlayer &player) {
    if (player.loopSync == 0) return;
    // The sync and region are removed only while the loop's channel is still loaded; otherwise the
    // record is just forgotten.
    if (player.loopChannel == player.channel) {
        core().BASS_ChannelRemoveSync(player.channel, player.loopSync);
        core().VP_ChannelSetLoop(player.channel, 0, 0);
    }
    player.loopSync = 0;
    player.loopChannel = 0;
}

}  // namespace velmor::engine

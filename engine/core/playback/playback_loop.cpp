#include "playback_loop.h"

#include <mutex>

#include "dj_api.h"
#include "platform_api.h"
#include "playback_control.h"
#include "playback_marked_end.h"
#include "position.h"
#include "position_query.h"

namespace velmor::engine {

namespace {

const PlatformCore &core() { return platform().core; }

void *userOf(int16_t number) { return reinterpret_cast<void *>(static_cast<intptr_t>(number)); }

// A pass of the loop was heard (the platform's notification thread): event 0, as at the end of
// a range played once, unless the loop has ended meanwhile.
void passHeard(VpHandle sync, VpHandle channel, uint32_t, void *user) {
    const auto number = static_cast<int16_t>(reinterpret_cast<intptr_t>(user));
    CPlayer *player = findPlayer(number);
    if (!player) return;
    {
        std::lock_guard lock(player->mutex);
        if (player->channel != channel || player->loopSync != sync) return;
    }
    raiseEvent(number, DJ_EVENT_SOUND_FINISHED, 0);
}

}  // namespace

int32_t playSoundRangeLooped(CPlayer &player, uint32_t from, uint32_t to, int16_t unit, DeferredEvents &events) {
    if (unit < DJ_UNIT_MILLISECONDS || unit > DJ_UNIT_PERCENT) return DJ_ERR_RANGE;
    if (player.isModule && !player.isTempoStream) return DJ_ERR_OTHER;
    constexpr uint32_t kToEnd = 0xFFFFFFFFu;
    const uint32_t durationMs = soundDurationMs(player);
    const auto fromMs = unitValueToMilliseconds(from, unit, durationMs);
    const auto toMs = to == kToEnd ? std::optional<uint64_t>(durationMs) : unitValueToMilliseconds(to, unit, durationMs);
    if (!fromMs || !toMs) return DJ_ERR_RANGE;
    if (*toMs <= *fromMs) return DJ_ERR_RANGE;
    const uint64_t fromBytes = core().BASS_ChannelSeconds2Bytes(player.channel, static_cast<float>(*fromMs / 1000.0));
    const uint64_t toBytes = core().BASS_ChannelSeconds2Bytes(player.channel, static_cast<float>(*toMs / 1000.0));
    if (fromBytes == VP_FAILED_64 || toBytes == VP_FAILED_64) return lastPlatformError();

    endRangeLoop(player);
    unmarkRangeEnd(player);
    player.stopping = false;
    player.stopRequested = false;
    player.held = false;
    VpChannelInfo info{};
    if (!core().BASS_ChannelGetInfo(player.channel, &info) ||
        !core().BASS_ChannelSetFlags(player.channel, info.flags & ~uint32_t{VP_SAMPLE_LOOP}) ||
        !core().VP_ChannelSetLoop(player.channel, fromBytes, toBytes))
        return lastPlatformError();
    player.loopSync = core().BASS_ChannelSetSync(player.channel, VP_SYNC_LOOP, 0, &passHeard, userOf(player.index));
    player.loopChannel = player.channel;
    player.fromPosition = player.lastPosition = fromBytes;
    player.toPosition = sourceLengthBytes(player);  // the range never ends by itself
    player.toActive = false;
    if (!core().BASS_ChannelPlay(player.channel, 0)) {
        const int32_t result = lastPlatformError();
        endRangeLoop(player);
        return result;
    }
    player.playStartTick = tickCountMs();
    player.endSignalled = false;
    events.add(player.index, DJ_EVENT_PLAYING, 0);
    return DJ_OK;
}

void endRangeLoop(CPlayer &player) {
    if (player.loopSync == 0) return;
    if (player.loopChannel == player.channel) {
        core().BASS_ChannelRemoveSync(player.channel, player.loopSync);
        core().VP_ChannelSetLoop(player.channel, 0, 0);
    }
    player.loopSync = 0;
    player.loopChannel = 0;
}

}  // namespace velmor::engine

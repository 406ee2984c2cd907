#include "playback_sound_end.h"

#include "dj_api.h"
#include "notification_post.h"
#include "platform_api.h"
#include "player.h"
#include "position_query.h"
#include "poll_thread.h"

namespace velmor::engine {

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kStoppedEndPercent = 99.8f;

// How long after the poll round saw the end its report may take beyond the output's delay: a
// busy machine's notification thread, the report of a real end, wins well within it.
constexpr auto kReportMargin = std::chrono::milliseconds(250);

const PlatformCore &core() { return platform().core; }

// A sound played with the loop flag starts again at its end: that end is no end of the sound.
bool loopsAtItsEnd(const CPlayer &player) {
    VpChannelInfo info{};
    return core().BASS_ChannelGetInfo(player.channel, &info) && (info.flags & VP_SAMPLE_LOOP) != 0;
}

// The end heard is still where the sound stands: no play, move, range or loop came after it.
// The end was heard, so a status still playing (positions that follow the heard clock may be
// a moment behind it) does not count against it.
bool endHeardStands(CPlayer &player) {
    if (player.endSync != 0 || player.loopSync != 0) return false;  // that end is the range's
    if (loopsAtItsEnd(player)) return false;
    const int32_t status = playerStatus(player);
    if (status == DJ_STATUS_PAUSED || status == DJ_STATUS_STALLED) return false;
    const uint64_t position = core().BASS_ChannelGetPosition(player.channel);
    if (position == VP_FAILED_64) return false;
    player.lastPosition = position;
    return soundAtItsEnd(DJ_STATUS_STOPPED, currentPercentage(player));
}

// The end of the sound was heard (the platform's notification thread).
void endHeard(VpHandle, VpHandle channel, uint32_t, void *user) {
    postSoundEndHeard(playerOfNotification(user), channel);
}

Clock::duration reportDue(const CPlayer &player) {
    const float delay = core().VP_ChannelGetOutputDelay(player.channel);
    const auto unheard = std::chrono::duration<double>(delay > 0.0f ? delay : 0.0f);
    return std::chrono::duration_cast<Clock::duration>(unheard) + kReportMargin;
}

}  // namespace

bool watchSoundEnd(CPlayer &player) {
    player.soundEndSync = 0;
    player.soundEndChannel = 0;
    player.soundEndHeard.store(0);
    player.endSeenAt = {};
    if (player.channel == 0 || player.isModule || player.isNetStream) return false;
    const uint32_t sync =
        core().BASS_ChannelSetSync(player.channel, VP_SYNC_END, 0, &endHeard, notificationUser(player.index));
    if (sync == 0) return false;
    player.soundEndSync = sync;
    player.soundEndChannel = player.channel;
    return true;
}

void postSoundEndHeard(int16_t number, uint32_t channel) {
    CPlayer *player = findPlayer(number);
    if (!player) return;
    player->soundEndHeard.store(channel);
    wakePollThread();
}

EndOutcome handleSoundEndHeard(CPlayer &player, DeferredEvents &events, bool *handled) {
    *handled = false;
    if (player.soundEndHeard.load() == 0) return {};
    // An internet stream's end is its own notification's word, handled at once as ever. Another
    // sound's end heard during a load, move or stop waits until that is done.
    const bool netStream = player.isNetStream;
    if (!netStream && (player.loading || player.seeking || player.stopping)) return {};
    const uint32_t channel = player.soundEndHeard.exchange(0);
    if (channel == 0 || channel != player.channel) return {};
    if (!netStream && (player.soundEndChannel != channel || !endHeardStands(player))) return {};
    *handled = true;
    player.endSeenAt = {};
    return handleEndOfSound(player, events);
}

bool soundAtItsEnd(int32_t status, float percentage) {
    if (percentage == kEndPercent) return true;
    return status == DJ_STATUS_STOPPED && percentage > kStoppedEndPercent && percentage <= kBeyondEndPercent;
}

bool soundEndStillToBeHeard(CPlayer &player) {
    if (player.soundEndSync == 0 || player.soundEndChannel != player.channel || player.endSignalled) return false;
    const Clock::time_point now = Clock::now();
    if (player.endSeenAt == Clock::time_point{}) {
        player.endSeenAt = now;
        return true;
    }
    return now - player.endSeenAt < reportDue(player);
}

void soundEndNotSeen(CPlayer &player) { player.endSeenAt = {}; }

}  // namespace velmor::engine

/*
 * Derives a player's status, duration, position and percentage from its fields and the platform,
 * without changing the player. Streams read their position from lastPosition and their length from
 * the source channel, which is the tempo stream's decoder when there is one. Modules use the
 * tick-counted playing time instead. Caller-time values go through playerTimeScale, which scales
 * only tempo streams with a tempo or rate set.
 */
#include "position_query.h"

#include <cmath>

#include "platform_api.h"
#include "player.h"
#include "player_steps.h"

namespace velmor::engine {

namespace {

// Fractions dropped; negative or not-a-number counts as 0, too large as the largest count.
// A microsecond of slack keeps a whole count that a single-precision speed ratio has turned
// into 44999.9999 from showing as 44999.
uint32_t wholeMs(double ms) {
    // Not-a-number fails the comparison and gives 0. Slack example: 44999.9999 + 0.001 floors to
    // 45000.
    if (!(ms > 0.0)) return 0;
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(std::floor(ms + 1e-3));
}

}  // namespace

int32_t playerStatus(const CPlayer &player) {
    if (player.channel == 0) {
        // Without a sound the platform reports the empty channel as stopped; the player counts
        // as having nothing only when its play list is empty too.
        return playerSteps().playListItemCount(player) > 0 ? DJ_STATUS_STOPPED : DJ_STATUS_NONE;
    }
    // The held flag is checked before the platform, so a held player reads as paused whatever its
    // channel reports.
    if (player.held) return DJ_STATUS_PAUSED;
    switch (platform().core.BASS_ChannelIsActive(player.channel)) {
        case VP_ACTIVE_STOPPED: return DJ_STATUS_STOPPED;
        case VP_ACTIVE_PLAYING: return DJ_STATUS_PLAYING;
        case VP_ACTIVE_STALLED: return DJ_STATUS_STALLED;
        case VP_ACTIVE_PAUSED: return DJ_STATUS_PAUSED;
        default: return DJ_STATUS_UNKNOWN;
    }
}

uint32_t sourceChannel(const CPlayer &player) {
    if (!player.isTempoStream) return player.channel;
    return platform().fx.BASS_FX_TempoGetSource(player.channel);
}

uint64_t sourceLengthBytes(const CPlayer &player) {
    const PlatformCore &core = platform().core;
    const uint32_t source = sourceChannel(player);
    return player.isModule ? core.BASS_MusicGetLength(source, 1) : core.BASS_StreamGetLength(source);
}

double soundDurationSeconds(const CPlayer &player) {
    const uint64_t length = sourceLengthBytes(player);
    if (length == VP_FAILED_64) return 0.0;
    const float seconds = platform().core.BASS_ChannelBytes2Seconds(player.channel, length);
    return seconds > 0.0f ? seconds : 0.0;
}

TimeScale playerTimeScale(const CPlayer &player) {
    // With neither tempo nor rate set, the platform is not asked, since TimeScale::of would return
    // a ratio of 1 anyway.
    if (!player.isTempoStream || (player.tempoPercent == kTempoUnset && player.ratePercent == kRateUnset))
        return TimeScale();
    const float ratio = platform().fx.BASS_FX_TempoGetRateRatio(player.channel);
    return TimeScale::of(player.isTempoStream, player.tempoPercent, player.ratePercent, ratio);
}

uint32_t soundDurationMs(const CPlayer &player) { return wholeMs(soundDurationSeconds(player) * 1000.0); }

uint32_t callerDurationMs(const CPlayer &player) {
    // Example: 180000 ms of sound time at ratio 1.2 is 150000 ms for the caller.
    return wholeMs(playerTimeScale(player).toCaller(soundDurationMs(player)));
}

uint32_t modulePlayedMs(const CPlayer &player) {
    return moduleElapsedMilliseconds(player.moduleElapsedMs, player.playStartTick, tickCountMs(),
                                     playerStatus(player) == DJ_STATUS_PLAYING);
}

uint32_t soundPositionMs(const CPlayer &player) {
    if (player.isModule) return modulePlayedMs(player);
    // lastPosition is in bytes; the channel's own conversion turns it into seconds.
    const float seconds = platform().core.BASS_ChannelBytes2Seconds(player.channel, player.lastPosition);
    return wholeMs(static_cast<double>(seconds) * 1000.0);
}

uint32_t callerPositionMs(const CPlayer &player) {
    // A module's counted time is never scaled.
    if (player.isModule) return modulePlayedMs(player);
    return wholeMs(playerTimeScale(player).toCaller(soundPositionMs(player)));
}

float currentPercentage(const CPlayer &player) {
    if (player.isModule) return modulePercentage(modulePlayedMs(player), callerDurationMs(player));
    // Bytes against the source's byte length, so tempo and rate do not change a stream's
    // percentage.
    return streamPercentage(player.lastPosition, sourceLengthBytes(player));
}

// Example: 70 seconds gives 0xFFFF0046. The upper 16 bits are all ones and the low 16 bits hold
// the seconds modulo 65536.
uint64_t modulePosition(uint32_t seconds) { return 0xFFFF0000u | (seconds & 0xFFFFu); }

}  // namespace velmor::engine

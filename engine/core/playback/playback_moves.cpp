#include "playback_moves.h"

#include <algorithm>
#include <cmath>

#include "dj_api.h"
#include "platform_api.h"
#include "playback_control.h"
#include "player.h"
#include "position.h"
#include "position_query.h"
#include "player_steps.h"

namespace velmor::engine {

namespace {

const PlatformCore &core() { return platform().core; }

uint64_t channelPosition(const CPlayer &player) {
    const uint64_t position = core().BASS_ChannelGetPosition(player.channel);
    return position == VP_FAILED_64 ? 0 : position;
}

// Clears the player's `seeking` flag however the move ends.
class SeekingScope {
public:
    explicit SeekingScope(CPlayer &player) : player_(player) { player_.seeking = true; }
    ~SeekingScope() { player_.seeking = false; }
    SeekingScope(const SeekingScope &) = delete;
    SeekingScope &operator=(const SeekingScope &) = delete;

private:
    CPlayer &player_;
};

// An internet stream only moves its position; it is never stopped for it.
MoveOutcome moveNetStream(CPlayer &player, uint64_t target) {
    const uint64_t length = sourceLengthBytes(player);
    if (target > length) target = 0;
    if (!core().BASS_ChannelSetPosition(sourceChannel(player), target)) return MoveOutcome{lastPlatformError(), {}};
    return MoveOutcome{};
}

// Moves a stream to the byte position `target` of its source: a playing sound is stopped and
// played on from there, a paused one stays reported as paused (held) until it is resumed.
MoveOutcome moveStreamTo(CPlayer &player, uint64_t target, DeferredEvents &events) {
    if (player.isNetStream) return moveNetStream(player, target);
    SeekingScope seeking(player);
    const int32_t status = playerStatus(player);
    bool wasPlaying = false;
    if (status == DJ_STATUS_PLAYING || status == DJ_STATUS_PAUSED) {
        player.lastPosition = channelPosition(player);
        wasPlaying = status == DJ_STATUS_PLAYING;
        StopOptions options;
        options.rewindOnStop = false;
        if (const int32_t result = stopSound(player, options, events); result != DJ_OK) return MoveOutcome{result, {}};
        // Stopped for the move, but still paused as far as the caller is concerned.
        if (!wasPlaying) player.held = true;
    } else if (status == DJ_STATUS_STOPPED) {
        player.lastPosition = channelPosition(player);
    } else {
        return MoveOutcome{};
    }

    if (target > sourceLengthBytes(player)) return MoveOutcome{DJ_OK, handleEndOfSound(player, events)};
    if (!core().BASS_ChannelSetPosition(player.channel, target)) return MoveOutcome{lastPlatformError(), {}};
    player.lastPosition = channelPosition(player);
    player.endSignalled = false;
    playerSteps().rearmTriggersAhead(player);
    if (wasPlaying) return MoveOutcome{continuePlaying(player, events), {}};
    return MoveOutcome{};
}

// Moves a stream by `seconds` of sound time.
MoveOutcome moveStreamBy(CPlayer &player, double seconds, MoveDirection direction, DeferredEvents &events) {
    const uint64_t distance = core().BASS_ChannelSeconds2Bytes(player.channel, static_cast<float>(seconds));
    if (distance == VP_FAILED_64) return MoveOutcome{lastPlatformError(), {}};
    const uint64_t now = player.isNetStream ? core().BASS_ChannelGetPosition(sourceChannel(player)) : channelPosition(player);
    uint64_t target = 0;
    if (direction == MoveDirection::Forward) {
        target = now + distance;
    } else {
        target = distance > now ? 0 : now - distance;
    }
    return moveStreamTo(player, target, events);
}

// Places a module at `callerMs` of its counted time: its played time is counted in caller
// time, its position is set in whole seconds of its own time.
MoveOutcome placeModule(CPlayer &player, uint32_t callerMs) {
    const uint32_t soundSeconds = static_cast<uint32_t>(playerTimeScale(player).toSound(callerMs) / 1000.0);
    if (!core().BASS_ChannelSetPosition(player.channel, modulePosition(soundSeconds)))
        return MoveOutcome{lastPlatformError(), {}};
    player.moduleElapsedMs = callerMs;
    player.playStartTick = tickCountMs();
    return MoveOutcome{};
}

MoveOutcome moveModuleBy(CPlayer &player, double callerSeconds, MoveDirection direction) {
    const double now = modulePlayedMs(player);
    const double step = callerSeconds * 1000.0;
    const double target = direction == MoveDirection::Forward ? now + step : std::max(0.0, now - step);
    return placeModule(player, static_cast<uint32_t>(std::min(target, 4294967295.0)));
}

}  // namespace

MoveOutcome seekSound(CPlayer &player, uint32_t position, DeferredEvents &events) {
    if (player.listMode == 2) return MoveOutcome{DJ_ERR_OTHER, {}};
    const auto ms = unitValueToMilliseconds(position, player.scaleUnits, callerDurationMs(player));
    if (!ms) return MoveOutcome{DJ_ERR_OTHER, {}};
    const uint32_t callerMs = static_cast<uint32_t>(std::min<uint64_t>(*ms, 0xFFFFFFFFu));
    if (player.isModule) return placeModule(player, callerMs);

    // A percentage is a share of the sound itself; taking it of the sound's own duration
    // spares it the rounding of the caller-time duration (100 % is then exactly the end).
    const double soundSeconds =
        player.scaleUnits == static_cast<int16_t>(PositionUnit::Percent)
            ? static_cast<double>(position) * soundDurationSeconds(player) / 100.0
            : playerTimeScale(player).toSound(static_cast<double>(*ms) / 1000.0);
    const uint64_t target = core().BASS_ChannelSeconds2Bytes(player.channel, static_cast<float>(soundSeconds));
    if (target == VP_FAILED_64) return MoveOutcome{lastPlatformError(), {}};
    player.lastPosition = channelPosition(player);
    if (target == player.lastPosition) return MoveOutcome{};
    return moveStreamTo(player, target, events);
}

MoveOutcome stepSound(CPlayer &player, MoveDirection direction, DeferredEvents &events) {
    // The step is caller time: seconds, or a share of the duration the caller sees.
    const double callerSeconds = player.seekStepType == 0
                                     ? static_cast<double>(player.seekStep)
                                     : callerDurationMs(player) / 1000.0 * player.seekStep / 100.0;
    if (player.isModule) return moveModuleBy(player, callerSeconds, direction);
    return moveStreamBy(player, playerTimeScale(player).toSound(callerSeconds), direction, events);
}

}  // namespace velmor::engine

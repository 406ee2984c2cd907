#include "playback_control.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "dj_api.h"
#include "platform_api.h"
#include "playback_loop.h"
#include "playback_marked_end.h"
#include "player.h"
#include "position.h"
#include "position_query.h"
#include "start_gap.h"
#include "player_steps.h"

namespace velmor::engine {

namespace {

const PlatformCore &core() { return platform().core; }

bool isStream(const CPlayer &player) { return !player.isModule || player.isTempoStream; }

// The flags the channel should play with: loop as asked, and modules stop their notes on moves.
int32_t applyPlayFlags(CPlayer &player, bool loop) {
    VpChannelInfo info{};
    if (!core().BASS_ChannelGetInfo(player.channel, &info)) return lastPlatformError();
    uint32_t flags = info.flags;
    if (player.isModule) flags |= VP_MUSIC_POSRESET;
    flags = loop ? (flags | VP_SAMPLE_LOOP) : (flags & ~uint32_t{VP_SAMPLE_LOOP});
    if (!core().BASS_ChannelSetFlags(player.channel, flags)) return lastPlatformError();
    return DJ_OK;
}

// A new start reports its end again.
void startedPlaying(CPlayer &player, DeferredEvents &events) {
    startGapUsed(player);
    player.playStartTick = tickCountMs();
    player.endSignalled = false;
    events.add(player.index, DJ_EVENT_PLAYING, 0);
}

// Position of the range ends in bytes; false (with the error in `result`) when the platform
// cannot convert.
bool rangeBytes(CPlayer &player, double fromSeconds, double toSeconds, int32_t &result) {
    const uint64_t from = core().BASS_ChannelSeconds2Bytes(player.channel, static_cast<float>(fromSeconds));
    const uint64_t to = core().BASS_ChannelSeconds2Bytes(player.channel, static_cast<float>(toSeconds));
    if (from == VP_FAILED_64 || to == VP_FAILED_64) {
        result = lastPlatformError();
        return false;
    }
    player.fromPosition = from;
    player.toPosition = to;
    return true;
}

int32_t startStreamRange(CPlayer &player, double fromSeconds) {
    const uint64_t position = player.isModule ? modulePosition(static_cast<uint32_t>(fromSeconds)) : player.fromPosition;
    if (!core().BASS_ChannelSetPosition(player.channel, position)) return lastPlatformError();
    player.lastPosition = player.fromPosition;
    player.toActive = true;
    markRangeEnd(player);  // after the move: what it decoded ahead then rarely passes the end
    if (!core().BASS_ChannelPlay(player.channel, 0)) return lastPlatformError();
    return DJ_OK;
}

// A module plays its own way: the byte position of the range's end is found by placing the
// module there silently, then it starts at the range's beginning.
int32_t startModuleRange(CPlayer &player, double fromSeconds, double toSeconds) {
    const uint32_t channel = player.channel;
    uint32_t frequency = 0, volume = 0;
    int32_t pan = 0;
    if (!core().BASS_ChannelGetAttributes(channel, &frequency, &volume, &pan)) return lastPlatformError();
    if (!core().BASS_ChannelSetAttributes(channel, VP_KEEP, 0, VP_KEEP_PAN)) return lastPlatformError();
    const bool probed = core().BASS_ChannelPlay(channel, 0) &&
                        core().BASS_ChannelSetPosition(channel, modulePosition(static_cast<uint32_t>(toSeconds)));
    int32_t result = probed ? DJ_OK : lastPlatformError();
    if (probed) {
        player.toPosition = player.lastPosition = core().BASS_ChannelGetPosition(sourceChannel(player));
        if (!core().BASS_ChannelStop(channel)) result = lastPlatformError();
    }
    core().BASS_ChannelSetAttributes(channel, VP_KEEP, static_cast<int32_t>(volume), VP_KEEP_PAN);
    if (result != DJ_OK) return result;

    VpChannelInfo info{};
    if (!core().BASS_ChannelSetPosition(channel, modulePosition(static_cast<uint32_t>(fromSeconds))) ||
        !core().BASS_ChannelGetInfo(channel, &info) ||
        !core().BASS_ChannelSetFlags(channel, info.flags | VP_MUSIC_POSRESET) || !core().BASS_ChannelPlay(channel, 1))
        return lastPlatformError();
    player.toActive = true;
    player.moduleElapsedMs = static_cast<uint32_t>(std::floor(fromSeconds * 1000.0));
    player.playStartTick = tickCountMs();
    return DJ_OK;
}

// Starts sliding the playing channel to silence over the smoothing time and returns the volume
// to put back once it is stopped; -1 when there is nothing to fade.
int32_t startFadeOut(CPlayer &player) {
    if (player.smoothingMs <= 0 || playerStatus(player) != DJ_STATUS_PLAYING) return -1;
    uint32_t frequency = 0, volume = 0;
    int32_t pan = 0;
    if (!core().BASS_ChannelGetAttributes(player.channel, &frequency, &volume, &pan)) return -1;
    if (!core().BASS_ChannelSlideAttributes(player.channel, VP_KEEP, 0, VP_KEEP_PAN, static_cast<uint32_t>(player.smoothingMs)))
        return -1;
    return static_cast<int32_t>(volume);
}

// Waits, without any lock, until the slide of `channel` ends. The slide runs in the mixer; a
// generous limit keeps a stuck slide from holding the caller.
void waitForFadeOut(uint32_t channel, int32_t smoothingMs) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(smoothingMs + 1000);
    while (core().BASS_ChannelIsSliding(channel) != 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void rewindAfterStop(CPlayer &player) {
    core().BASS_ChannelSetPosition(player.channel, player.isModule ? modulePosition(0) : 0);
    player.moduleElapsedMs = 0;
    const uint64_t position = core().BASS_ChannelGetPosition(player.channel);
    player.lastPosition = position == VP_FAILED_64 ? 0 : position;
    playerSteps().rearmTriggers(player);
    player.endSignalled = false;
}

}  // namespace

int32_t playSound(CPlayer &player, bool loop, DeferredEvents &events) {
    player.stopping = false;
    if (playerStatus(player) == DJ_STATUS_PAUSED) return resumeSound(player, events);
    endRangeLoop(player);
    unmarkRangeEnd(player);
    player.stopRequested = false;
    player.fromPosition = 0;
    if (const int32_t result = applyPlayFlags(player, loop); result != DJ_OK) return result;
    if (player.isModule && !player.isTempoStream)
        core().BASS_ChannelSetPosition(player.channel, modulePosition(player.moduleElapsedMs / 1000u));
    if (!core().BASS_ChannelPlay(player.channel, 0)) return lastPlatformError();
    if (player.isNetStream) playerSteps().startNetStatusWatcher(player);
    player.toPosition = sourceLengthBytes(player);
    startedPlaying(player, events);
    return DJ_OK;
}

int32_t playSoundRange(CPlayer &player, uint32_t from, uint32_t to, DeferredEvents &events) {
    player.stopping = false;
    if (playerStatus(player) == DJ_STATUS_PAUSED) return resumeSound(player, events);
    endRangeLoop(player);
    constexpr uint32_t kToEnd = 0xFFFFFFFFu;
    // The range is in the sound's own time, so percent counts from the sound's own duration.
    const uint32_t durationMs = soundDurationMs(player);
    const auto fromMs = unitValueToMilliseconds(from, player.scaleUnits, durationMs);
    const auto toMs = unitValueToMilliseconds(to, player.scaleUnits, durationMs);
    if (!fromMs || !toMs) return DJ_ERR_OTHER;
    const double fromSeconds = static_cast<double>(*fromMs) / 1000.0;
    const double toSeconds = to == kToEnd ? soundDurationSeconds(player) : static_cast<double>(*toMs) / 1000.0;

    int32_t result = DJ_OK;
    if (!rangeBytes(player, fromSeconds, toSeconds, result)) return result;
    result = isStream(player) ? startStreamRange(player, fromSeconds) : startModuleRange(player, fromSeconds, toSeconds);
    if (result != DJ_OK) return result;
    if (isStream(player)) player.playStartTick = tickCountMs();
    startedPlaying(player, events);
    return DJ_OK;
}

int32_t pauseSound(CPlayer &player, DeferredEvents &events) {
    player.stopping = false;
    if (!core().BASS_ChannelPause(player.channel)) return lastPlatformError();
    if (player.isModule) player.moduleElapsedMs += tickCountMs() - player.playStartTick;
    events.add(player.index, DJ_EVENT_PAUSED, 0);
    return DJ_OK;
}

int32_t resumeSound(CPlayer &player, DeferredEvents &events) {
    player.stopping = false;
    if (player.held) {
        const int32_t result = continuePlaying(player, events);
        player.held = false;
        return result;
    }
    if (!core().BASS_ChannelPlay(player.channel, 0)) return lastPlatformError();
    startedPlaying(player, events);
    return DJ_OK;
}

int32_t continuePlaying(CPlayer &player, DeferredEvents &events) {
    if (player.toPosition < sourceLengthBytes(player)) {
        player.toActive = true;
        markRangeEnd(player);
    }
    if (!core().BASS_ChannelPlay(player.channel, 0)) return lastPlatformError();
    startedPlaying(player, events);
    return DJ_OK;
}

int32_t stopSound(CPlayer &player, const StopOptions &options, DeferredEvents &events) {
    player.stopping = false;
    player.stopRequested = true;
    const bool wasPlaying = playerStatus(player) == DJ_STATUS_PLAYING;
    if (!core().BASS_ChannelStop(player.channel)) return lastPlatformError();
    player.held = false;
    endRangeLoop(player);
    unmarkRangeEnd(player);

    // A module's time is counted, so the time it played is kept like on a pause.
    if (player.isModule && wasPlaying) player.moduleElapsedMs += tickCountMs() - player.playStartTick;
    if (options.forceRewind || (options.rewindOnStop && player.rewindOnStop)) rewindAfterStop(player);
    if (options.stoppedEvent && !player.isNetStream) events.add(player.index, DJ_EVENT_STOPPED, 0);
    playerSteps().notifyFeedbackStopped(player);
    return DJ_OK;
}

int32_t stopSoundFading(CPlayer &player, PlayerLock &lock, const StopOptions &options, DeferredEvents &events) {
    // A stop that finds another one fading takes over and stops at once.
    const int32_t volumeToRestore = player.stopping ? -1 : startFadeOut(player);
    if (volumeToRestore < 0) return stopSound(player, options, events);

    const uint32_t channel = player.channel;
    player.stopping = true;
    lock.unlock();
    waitForFadeOut(channel, player.smoothingMs);
    lock.lock();

    const bool overtaken = !player.stopping || player.channel != channel;
    int32_t result = DJ_OK;
    if (!overtaken) result = stopSound(player, options, events);
    // The channel keeps its volume for the next play, also when a play took over from the fade.
    if (player.channel == channel) core().BASS_ChannelSetAttributes(channel, VP_KEEP, volumeToRestore, VP_KEEP_PAN);
    return result;
}

}  // namespace velmor::engine

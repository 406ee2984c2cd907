#include "poll_round.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "dj_api.h"
#include "engine.h"
#include "events.h"
#include "platform_api.h"
#include "playback_end.h"
#include "player.h"
#include "position_query.h"
#include "playback_loop.h"
#include "playback_marked_end.h"
#include "playback_range_end.h"
#include "playback_sound_end.h"
#include "player_steps.h"

namespace velmor::engine {

namespace {

using Clock = std::chrono::steady_clock;

struct PlayerRound {
    EndOutcome end;
    RangeEndForecast forecast;  // when a playing range is about to end
};

// A module's time is counted by the engine, not read from the platform, and stands still once
// the platform has stopped it: a module that stopped while no stop was asked for has ended,
// whatever its counted time says.
bool moduleEndedByItself(const CPlayer &player) {
    return player.isModule && player.playStartTick != 0 && !player.stopRequested && !player.endSignalled;
}

// The playing branch of the round: sample feed, end of range, mix point, triggers.
void watchPlaying(CPlayer &player, float percentage, PlayerRound &round, DeferredEvents &events) {
    playerSteps().feedWaveform(player);
    if (player.toActive && player.endSync == 0) {  // a range the platform ends reports it
        if (rangeEndReached(player)) {
            round.end = handleEndOfRange(player, events);
        } else {
            round.forecast = forecastRangeEnd(player);
        }
    }
    playerSteps().checkMixPoint(player, percentage, events);
    playerSteps().checkTriggers(player, percentage, events);
}

// The checks of one player; the caller holds its lock.
void watchPlayer(CPlayer &player, PlayerRound &round, DeferredEvents &events) {
    // A stopping player belongs to the stop waiting out its fade.
    if (player.channel == 0 || player.loading || player.stopping) return;
    reportLoopPassesHeard(player, events);
    bool handled = false;
    round.end = handleMarkedEndHeard(player, events, &handled);
    if (handled) return;
    round.end = handleSoundEndHeard(player, events, &handled);
    if (handled) return;
    const int32_t status = playerStatus(player);
    if (status == DJ_STATUS_PAUSED || status == DJ_STATUS_STALLED) return;
    // Stopped at the range's end by the platform: the end comes when it is heard.
    if (status == DJ_STATUS_STOPPED && player.endSync != 0) return;
    if (status == DJ_STATUS_STOPPED) playerSteps().notifyWaveformStopped(player);
    if (player.seeking) return;

    const uint64_t position = platform().core.BASS_ChannelGetPosition(player.channel);
    if (position == VP_FAILED_64) return;
    player.lastPosition = position;
    const float percentage = currentPercentage(player);
    if (player.isNetStream) {
        // An internet stream's length is an estimate until it has ended: its end comes from the
        // stream's end notification instead.
        if (status == DJ_STATUS_PLAYING) watchPlaying(player, percentage, round, events);
        return;
    }

    // Where the platform reports the sound's end, the end is handled when heard (from that
    // report); the round stands in when the report is overdue.
    if (soundAtItsEnd(status, percentage)) {
        // A module that never started has a counted time of its own making: nothing ended.
        if (percentage == kEndPercent && player.isModule && player.playStartTick == 0) return;
        if (!soundEndStillToBeHeard(player)) round.end = handleEndOfSound(player, events);
        return;
    }
    soundEndNotSeen(player);
    if (percentage > kBeyondEndPercent) return;
    if (status == DJ_STATUS_STOPPED) {
        if (moduleEndedByItself(player)) round.end = handleEndOfSound(player, events);
        return;
    }
    if (status == DJ_STATUS_PLAYING) watchPlaying(player, percentage, round, events);
}

// Runs the checks of one player unless a caller is busy with it; events are raised and the
// play list continued after its lock is released.
RangeEndForecast pollPlayer(CPlayer &player) {
    const int16_t number = player.index;
    DeferredEvents events;
    PlayerRound round;
    {
        std::unique_lock lock(player.mutex, std::try_to_lock);
        if (!lock.owns_lock()) return {};
        watchPlayer(player, round, events);
    }
    events.flush();
    if (round.end.continueWithList) playerSteps().continueWithNextListItem(number);
    return round.forecast;
}

// Checks only the end of range of a player whose range ends within the round.
bool pollRangeEnd(CPlayer &player) {
    const int16_t number = player.index;
    DeferredEvents events;
    EndOutcome end;
    bool done = true;
    {
        std::unique_lock lock(player.mutex, std::try_to_lock);
        if (!lock.owns_lock()) return false;
        if (player.channel == 0 || player.loading || player.seeking || !player.toActive || player.endSync != 0 ||
            playerStatus(player) != DJ_STATUS_PLAYING)
            return true;
        const uint64_t position = platform().core.BASS_ChannelGetPosition(player.channel);
        if (position == VP_FAILED_64) return true;
        player.lastPosition = position;
        if (rangeEndReached(player)) {
            end = handleEndOfRange(player, events);
        } else {
            done = false;
        }
    }
    events.flush();
    if (end.continueWithList) playerSteps().continueWithNextListItem(number);
    return done;
}

// The position moves in mixer blocks, so a range end is caught by watching closely, every
// millisecond, the players whose range ends before the next round could see it.
void watchRangeEndsClosely(std::vector<CPlayer *> &players, Clock::time_point until) {
    while (!players.empty() && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::erase_if(players, [](CPlayer *player) { return pollRangeEnd(*player); });
    }
}

}  // namespace

void runPollRound() {
    const Clock::time_point started = Clock::now();
    std::vector<CPlayer *> endingSoon;
    Clock::time_point watchUntil = started;
    for (CPlayer *player : engine().players.snapshot()) {
        const RangeEndForecast forecast = pollPlayer(*player);
        if (forecast.endsWithinWatch) {
            endingSoon.push_back(player);
            watchUntil = std::max(watchUntil, started + forecast.watchFor);
        }
    }

    // ---- recorders: level events ----
    playerSteps().reportRecorderLevels();

    watchRangeEndsClosely(endingSoon, watchUntil);
}

}  // namespace velmor::engine

#include "player_fades.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>

#include "dj_api.h"
#include "events.h"
#include "fader.h"
#include "faders.h"
#include "one_shot_timers.h"
#include "platform_api.h"
#include "playback_control.h"
#include "player.h"
#include "position.h"
#include "position_query.h"

namespace velmor::engine {

namespace {

using namespace std::chrono_literals;

constexpr auto kWatcherFirstReport = 300ms;
constexpr auto kWatcherPeriod = 5ms;
constexpr auto kBrakeStep = 2ms;

const Platform &tables() { return platform(); }

void *userOf(int16_t number) { return reinterpret_cast<void *>(static_cast<intptr_t>(number)); }
int16_t numberOf(void *user) { return static_cast<int16_t>(reinterpret_cast<intptr_t>(user)); }

// Sleeps `time` unless the stop is requested first; false when it was.
bool sleepUnlessStopped(std::stop_token stop, std::chrono::steady_clock::time_point until) {
    while (std::chrono::steady_clock::now() < until) {
        if (stop.stop_requested()) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            kWatcherPeriod, until - std::chrono::steady_clock::now()));
    }
    return !stop.stop_requested();
}

// The fader of the player and a copy of what a fade start needs of it; the timer `which` is
// killed and its id cleared. Null when the player has no fader.
struct FadeSettings {
    FaderConfig config{};
    FaderMode mode = FaderMode::None;
    int32_t fadeInVolume = 0;
};

CFader *takeTimer(int16_t faderIndex, uint32_t CFader::*which, FadeSettings &settings) {
    CFader *fader = findFader(faderIndex);
    if (!fader) return nullptr;
    std::lock_guard lock(fader->mutex);
    if (fader->*which != 0) {
        fadeTimers().kill(fader->*which);
        fader->*which = 0;
    }
    settings.config = fader->config;
    settings.mode = fader->mode;
    settings.fadeInVolume = fader->fadeInVolume;
    return fader;
}

int16_t faderOfPlayer(CPlayer &player) {
    std::lock_guard lock(player.mutex);
    return player.faderIndex;
}

// Reports the volume of `channel` every 5 ms while it slides, from 300 ms after the start.
std::jthread volumeWatcher(int16_t number, uint32_t channel) {
    return std::jthread([number, channel](std::stop_token stop) {
        if (!sleepUnlessStopped(stop, std::chrono::steady_clock::now() + kWatcherFirstReport)) return;
        const PlatformCore &core = tables().core;
        while (!stop.stop_requested() && core.BASS_ChannelIsSliding(channel) != 0) {
            uint32_t frequency = 0, volume = 0;
            int32_t pan = 0;
            if (!core.BASS_ChannelGetAttributes(channel, &frequency, &volume, &pan)) return;
            raiseEvent(number, DJ_EVENT_VOLUME, static_cast<int32_t>(volume));
            std::this_thread::sleep_for(kWatcherPeriod);
        }
    });
}

void removeFadeSync(CPlayer &player) {
    if (player.fadeSync == 0) return;
    tables().core.BASS_ChannelRemoveSync(player.channel, player.fadeSync);
    player.fadeSync = 0;
}

// Caller holds the player's lock.
void fadeInEnd(CPlayer &player, DeferredEvents &events) {
    removeFadeSync(player);
    events.add(player.index, DJ_EVENT_FADE_IN_FINISHED, 0);
}

// Caller holds the player's lock.
void fadeOutEnd(CPlayer &player, DeferredEvents &events) {
    events.add(player.index, DJ_EVENT_FADE_OUT_FINISHED, 0);
    removeFadeSync(player);
    stopSound(player, StopOptions{}, events);
    events.add(player.index, DJ_EVENT_SOUND_FINISHED, 0);
}

// The end of a slide, handed from the platform's notification thread to the fade timers'
// thread: a platform call made under a player's lock (freeing a channel) may wait for the
// notification thread, which must therefore never wait for a player's lock. A notification
// of a fade that is no longer the player's (a new fade or a new sound came) is dropped.
template <void (*End)(CPlayer &, DeferredEvents &)>
void onSlideEnd(uint32_t sync, uint32_t, uint32_t, void *user) {
    const int16_t number = numberOf(user);
    fadeTimers().arm(std::chrono::milliseconds(0), [number, sync] {
        CPlayer *player = findPlayer(number);
        if (!player) return;
        DeferredEvents events;
        std::lock_guard lock(player->mutex);
        if (player->fadeSync == sync) End(*player, events);
    });
}

// Slides the volume with a watcher reporting it and `end` notified when the slide ends. The
// notification is set first: a slide of no length ends at once.
void slideWithEnd(CPlayer &player, int32_t volume, int32_t lengthMs, VpSyncProc *end, std::jthread &watcher) {
    const PlatformCore &core = tables().core;
    removeFadeSync(player);
    player.fadeSync = core.BASS_ChannelSetSync(player.channel, VP_SYNC_SLIDE, 0, end, userOf(player.index));
    core.BASS_ChannelSlideAttributes(player.channel, VP_KEEP, volume, VP_KEEP_PAN, static_cast<uint32_t>(lengthMs));
    watcher = volumeWatcher(player.index, player.channel);
}

// The watchers and the brake of an earlier fade are ended before a new fade starts on the
// player: joined without the player's lock, since the brake takes it to end.
void stopFadeThreads(CPlayer &player) {
    std::jthread in, out, brake;
    {
        std::lock_guard lock(player.mutex);
        in = std::move(player.fadeInWatchThread);
        out = std::move(player.fadeOutWatchThread);
        brake = std::move(player.brakeThread);
    }
    for (std::jthread *thread : {&in, &out, &brake}) thread->request_stop();
}

// Where the incoming sound starts, in ms: the cue position, or where a paused player of a
// two-player fader stands; plus the time that passed before the timer fired.
double fadeInStartMs(CPlayer &player, const FadeSettings &settings) {
    double startMs = settings.config.cuePosition;
    if (settings.mode == FaderMode::TwoPlayers && playerStatus(player) == DJ_STATUS_PAUSED) {
        const float seconds = tables().core.BASS_ChannelBytes2Seconds(player.channel, player.lastPosition);
        startMs = std::trunc(static_cast<double>(seconds) * 1000.0);
        player.held = false;
    }
    return startMs + settings.config.fadeInDelay;
}

bool positionIncoming(CPlayer &player, double startSeconds) {
    const PlatformCore &core = tables().core;
    const bool module = player.isModule && !player.isTempoStream;
    uint64_t position = 0;
    if (module) {
        position = modulePosition(static_cast<uint32_t>(startSeconds));
    } else {
        position = core.BASS_ChannelSeconds2Bytes(player.channel, static_cast<float>(startSeconds));
        if (position == VP_FAILED_64) return false;
    }
    if (!core.BASS_ChannelSetPosition(player.channel, position)) return false;
    if (module) {
        player.moduleElapsedMs = static_cast<uint32_t>(startSeconds * 1000.0);
        player.playStartTick = tickCountMs();
    } else {
        player.lastPosition = position;
    }
    return true;
}

void setMixPoint(CPlayer &player, const FaderConfig &config) {
    const double duration = soundDurationSeconds(player);
    if (duration > 0.0)
        player.mixPointPercent = static_cast<float>((duration - config.mixTime / 1000.0) * 100.0 / duration);
}

// Steps 3 to 10 of the fade-in start. Caller holds the player's lock.
void fadeInLocked(CPlayer &player, const FadeSettings &settings, DeferredEvents &events) {
    const PlatformCore &core = tables().core;
    const FaderConfig &config = settings.config;
    const double startSeconds = fadeInStartMs(player, settings) / 1000.0;
    if (!positionIncoming(player, startSeconds)) return;  // silently: no further events
    setMixPoint(player, config);

    core.BASS_ChannelSetAttributes(player.channel, VP_KEEP, 0, VP_KEEP_PAN);
    core.BASS_ChannelPlay(player.channel, 0);
    player.stopRequested = false;
    player.endSignalled = false;
    if (!player.isModule || player.isTempoStream) player.playStartTick = tickCountMs();

    if (config.fadeInEnabled) {
        slideWithEnd(player, settings.fadeInVolume, config.fadeInLength, &onSlideEnd<fadeInEnd>,
                     player.fadeInWatchThread);
    } else {
        core.BASS_ChannelSetAttributes(player.channel, VP_KEEP, settings.fadeInVolume, VP_KEEP_PAN);
        fadeInEnd(player, events);
    }
    player.toPosition = sourceLengthBytes(player);
    events.add(player.index, DJ_EVENT_PLAYING, 0);
}

// Slows the tempo stream down to a standstill over about `lengthMs`, then ends the fade-out.
std::jthread brake(CPlayer &player, int32_t lengthMs) {
    return std::jthread([&player, lengthMs](std::stop_token stop) {
        const auto start = std::chrono::steady_clock::now();
        if (!sleepUnlessStopped(stop, start + kWatcherFirstReport)) return;
        uint32_t channel = 0;
        {
            std::lock_guard lock(player.mutex);
            channel = player.channel;
        }
        const PlatformFx &fx = tables().fx;
        float rate = 0.0f;
        fx.BASS_FX_TempoGet(channel, nullptr, &rate, nullptr);
        // Half as many steps as milliseconds, 2 ms apart, down to a standstill; a length under
        // 2 ms has no step and ends at once. Counted in steps, so a channel without a rate to
        // lower (not a tempo stream) still ends after the length.
        const int32_t steps = lengthMs / 2;
        const float decrement = steps > 0 ? rate / static_cast<float>(steps) : 0.0f;
        const auto first = std::chrono::steady_clock::now();
        for (int32_t step = 0; step <= steps && steps > 0; ++step) {
            fx.BASS_FX_TempoSet(channel, VP_KEEP_TEMPO, std::max(rate, 0.0f), VP_KEEP_PITCH);
            if (!sleepUnlessStopped(stop, first + kBrakeStep * (step + 1))) return;
            rate -= decrement;
        }
        DeferredEvents events;
        std::lock_guard lock(player.mutex);
        fadeOutEnd(player, events);
    });
}

// Steps 1 and 2 of a fade start: the player's fader gives up its timer and its settings, the
// start event is raised and an earlier fade's threads end. Null when there is nothing to fade.
CPlayer *beginFade(int16_t number, uint32_t CFader::*timer, int32_t event, FadeSettings &settings) {
    CPlayer *player = findPlayer(number);
    if (!player || !takeTimer(faderOfPlayer(*player), timer, settings)) return nullptr;
    raiseEvent(number, event, 0);
    stopFadeThreads(*player);
    return player;
}

}  // namespace

void startFadeIn(int16_t number) {
    FadeSettings settings;
    CPlayer *player = beginFade(number, &CFader::fadeInTimer, DJ_EVENT_FADE_IN_STARTED, settings);
    if (!player) return;
    DeferredEvents events;
    std::lock_guard lock(player->mutex);
    if (player->channel != 0) fadeInLocked(*player, settings, events);
}

void startFadeOut(int16_t number) {
    FadeSettings settings;
    CPlayer *player = beginFade(number, &CFader::fadeOutTimer, DJ_EVENT_FADE_OUT_STARTED, settings);
    if (!player) return;
    const FaderConfig &config = settings.config;
    DeferredEvents events;
    std::lock_guard lock(player->mutex);
    const PlatformCore &core = tables().core;
    if (!config.fadeOutEnabled) {
        core.BASS_ChannelSetAttributes(player->channel, VP_KEEP, 0, VP_KEEP_PAN);
        fadeOutEnd(*player, events);
    } else if (config.fadeOutType == 0) {
        slideWithEnd(*player, 0, config.fadeOutLength, &onSlideEnd<fadeOutEnd>, player->fadeOutWatchThread);
    } else {
        player->brakeThread = brake(*player, config.fadeOutLength);
    }
}

void stopPlayerFades(CPlayer &player) { stopFadeThreads(player); }

}  // namespace velmor::engine

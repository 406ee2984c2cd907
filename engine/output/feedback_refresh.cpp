/*
 * Runs the display refresh on one process-wide timer thread that calls runFeedbackRefreshPass
 * every kRefreshPeriod. A pass walks the engine's players; for each player whose lock is free and
 * which is playing, refreshPlayer reads the channel's level and info, packs the level event's
 * value and redraws the VU meter, spectrum and oscilloscope through refreshDisplays. The level
 * event is raised after refreshPlayer returns, so the player's lock is already released. The
 * waveform is fed apart from the pass, by feedWaveformDisplay and rewindWaveformDisplay, which the
 * caller enters with the player's lock held.
 */
#include "feedback_refresh.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "dj_api.h"
#include "engine.h"
#include "events.h"
#include "feedback_kinds.h"
#include "periodic_thread.h"
#include "platform_api.h"
#include "position_query.h"

namespace velmor::engine {

namespace {

constexpr std::chrono::milliseconds kRefreshPeriod{50};
// Capping each channel at 32767 keeps bit 31 of the packed value clear, so the cast to int32_t
// when the event is raised stays non-negative.
constexpr uint32_t kLevelEventMaximum = 32767;
// Turns frame counts into the byte lengths BASS_ChannelGetData takes: two 16-bit samples per
// frame.
constexpr uint32_t kBytesPerFrame = 4;  // 16-bit stereo

struct RefreshTimer {
    std::mutex control;  // start and stop come from any caller thread
    PeriodicThread thread;
    // Set by the exchange at the start of a pass, so a pass that begins while another is still
    // running returns at once.
    std::atomic<bool> busy{false};
};

RefreshTimer &timer() {
    static RefreshTimer instance;
    return instance;
}

template <typename Display>
Display *onWindow(CPlayer &player, FeedbackKind kind) {
    // Slot index is the kind itself; a display that is missing or whose window fails isWindow
    // gives null, and the pass skips it.
    auto *display = static_cast<Display *>(player.feedback[kind].get());
    return display != nullptr && isWindow(display->window) ? display : nullptr;
}

// Example: level 0x90000010 gives left 0x10 = 16 and right 0x9000 = 36864, capped to 32767, so the
// packed value is 0x7FFF0010.
uint32_t levelEventData(uint32_t level) {
    const uint32_t left = std::min(level & 0xFFFFu, kLevelEventMaximum);
    const uint32_t right = std::min(level >> 16, kLevelEventMaximum);
    return left | right << 16;
}

// The displays of one playing player; its lock is held.
void refreshDisplays(CPlayer &player, uint32_t level, uint32_t channels) {
    const auto &core = platform().core;
    if (auto *meter = onWindow<CVuMeter>(player, kFeedbackVuMeter)) meter->refresh(level, channels);
    if (auto *spectrum = onWindow<CSpectrum>(player, kFeedbackSpectrum)) {
        // The flag, not a byte count, sets how much is written, so spectrum->fft must hold what
        // that flag returns.
        core.BASS_ChannelGetData(player.channel, spectrum->fft.data(), VP_DATA_FFT2048);
        spectrum->refresh();
    }
    if (auto *scope = onWindow<COscilloscope>(player, kFeedbackOscilloscope)) {
        // framesWanted is at most 512 and at most the canvas width, so the read never passes the
        // end of scope->samples.
        core.BASS_ChannelGetData(player.channel, scope->samples.data(), scope->framesWanted() * kBytesPerFrame);
        scope->refresh();
    }
}

// One player's share of a pass: false when it was skipped (busy, empty, not playing).
bool refreshPlayer(CPlayer &player, uint32_t &eventData) {
    // With try_to_lock a player held by another thread is left for the next pass instead of
    // stalling the timer.
    std::unique_lock lock(player.mutex, std::try_to_lock);
    if (!lock.owns_lock() || player.channel == 0 || player.loading) return false;
    if (playerStatus(player) != DJ_STATUS_PLAYING) return false;
    const auto &core = platform().core;
    const uint32_t level = core.BASS_ChannelGetLevel(player.channel);
    VpChannelInfo info{};
    core.BASS_ChannelGetInfo(player.channel, &info);
    // eventData is written only on this path; the caller raises the event only when true comes
    // back.
    eventData = levelEventData(level);
    refreshDisplays(player, level, info.chans);
    return true;
}

}  // namespace

void startFeedbackRefreshTimer() {
    RefreshTimer &refresh = timer();
    std::lock_guard lock(refresh.control);
    if (!refresh.thread.running()) refresh.thread.start(kRefreshPeriod, runFeedbackRefreshPass);
}

void stopFeedbackRefreshTimer() {
    RefreshTimer &refresh = timer();
    std::lock_guard lock(refresh.control);
    refresh.thread.stop();
}

void runFeedbackRefreshPass() {
    RefreshTimer &refresh = timer();
    if (refresh.busy.exchange(true)) return;
    const std::size_t count = engine().players.size();
    for (std::size_t number = 0; number < count; ++number) {
        CPlayer *player = engine().players.at(static_cast<std::ptrdiff_t>(number));
        uint32_t eventData = 0;
        if (player != nullptr && refreshPlayer(*player, eventData)) {
            // The lock taken in refreshPlayer is gone by now, so event handlers run without the
            // player's lock.
            raiseEvent(player->index, DJ_EVENT_LEVELS, static_cast<int32_t>(eventData));
        }
    }
    // Cleared only at the end, so no second pass starts while this one walks the players.
    refresh.busy = false;
}

void feedWaveformDisplay(CPlayer &player) {
    auto *wave = onWindow<CWaveform>(player, kFeedbackWaveform);
    if (wave == nullptr) return;
    // Reads kWaveformFrames frames; wave->samples must hold that many stereo frames.
    platform().core.BASS_ChannelGetData(player.channel, wave->samples.data(), kWaveformFrames * kBytesPerFrame);
    wave->refresh();
}

void rewindWaveformDisplay(CPlayer &player) {
    // Checks only that the waveform exists, not that it has a window, so the position is reset
    // even for a display without one.
    if (auto *wave = static_cast<CWaveform *>(player.feedback[kFeedbackWaveform].get())) wave->position = 0.0f;
}

}  // namespace velmor::engine

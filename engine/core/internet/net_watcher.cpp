/*
 * Watches an internet stream's playback status on a net thread and reports stalls, resumption and
 * the end as events. Each watch gets a number from a counter shared by all players. Beginning or
 * ending a watch overwrites the player's current number and wakes waiters, so an older watch sees
 * the mismatch at its next wait and returns. Each round waits 100 ms, reads the status under the
 * player's lock, and ends if the player now holds another channel. When playback stops, the
 * watcher raises either the stopped event or the stream-ended event, depending on whether a stop
 * was requested.
 */
#include "net_watcher.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include "dj_api.h"
#include "events.h"
#include "net_threads.h"
#include "player.h"
#include "position_query.h"

namespace velmor::engine {

namespace {

constexpr auto kWatchPeriod = std::chrono::milliseconds(100);

// The current watch of each player, by number; a watch runs while its number is current.
class Watches {
public:
    uint64_t begin(int16_t player) {
        std::lock_guard lock(mutex_);
        // With lastWatch_ at 4, this returns 5 and makes 5 the player's current watch.
        return current_[player] = ++lastWatch_;
    }
    void end(int16_t player) {
        std::lock_guard lock(mutex_);
        // The new number belongs to no watch, so every watch of this player ends at its next wait.
        current_[player] = ++lastWatch_;
        changed_.notify_all();
    }
    // Waits one period; false when the watch has ended meanwhile.
    bool waitRound(int16_t player, uint64_t watch) {
        std::unique_lock lock(mutex_);
        // wait_for returns true when the number changed; negated, true means the full period
        // passed with the watch still current.
        return !changed_.wait_for(lock, kWatchPeriod, [&] { return current_[player] != watch; });
    }

private:
    std::mutex mutex_;  // guards the members below
    std::condition_variable changed_;
    std::unordered_map<int16_t, uint64_t> current_;
    uint64_t lastWatch_ = 0;
};

Watches &watches() {
    static Watches instance;
    return instance;
}

enum class Round { GoOn, Stopped, Over };

// One round: reads the status and reports what changed. `playingReported` carries over rounds.
Round watchRound(CPlayer &player, uint32_t channel, bool &playingReported) {
    int32_t status = DJ_STATUS_STOPPED;
    {
        std::lock_guard lock(player.mutex);
        if (player.channel != channel) return Round::Over;  // another sound: nothing to report
        status = playerStatus(player);
    }
    // Resumption is raised once per stall; stalled, stalled, playing, playing raises 0, 0, 1.
    if (status == DJ_STATUS_PLAYING && !playingReported) {
        player.stalled = false;
        playingReported = true;
        raiseEvent(player.index, DJ_EVENT_NET_STALLED, 1);
    } else if (status == DJ_STATUS_STALLED) {
        player.stalled = true;
        playingReported = false;
        raiseEvent(player.index, DJ_EVENT_NET_STALLED, 0);
    }
    // Stopped leaves the loop to report the end; GoOn waits another round.
    return status == DJ_STATUS_STOPPED ? Round::Stopped : Round::GoOn;
}

void watchStatus(int16_t number, uint32_t channel, uint64_t watch) {
    CPlayer *player = findPlayer(number);
    if (!player) return;
    bool playingReported = false;
    for (;;) {
        if (!watches().waitRound(number, watch)) return;
        const Round round = watchRound(*player, channel, playingReported);
        if (round == Round::Over) return;
        if (round == Round::Stopped) break;
    }
    bool requested = false;
    {
        std::lock_guard lock(player->mutex);
        // The channel is checked again because the lock was released. stopRequested is cleared as
        // it is read, so it applies to one end only.
        if (player->channel != channel) return;
        requested = player->stopRequested;
        player->stopRequested = false;
    }
    raiseEvent(number, requested ? DJ_EVENT_STOPPED : DJ_EVENT_NET_ENDED, 0);
}

}  // namespace

void startNetStatusWatcher(CPlayer &player) {
    const int16_t number = player.index;
    // The channel is captured now so each round can tell when the player's sound has been
    // replaced.
    const uint32_t channel = player.channel;
    const uint64_t watch = watches().begin(number);
    netThreads().start(number, [number, channel, watch] { watchStatus(number, channel, watch); });
}

// This ends every current watch of the player; a running watcher returns at its next wait.
void endNetStatusWatch(int16_t number) { watches().end(number); }

}  // namespace velmor::engine

#include "net_loader.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "dj_api.h"
#include "events.h"
#include "net_syncs.h"
#include "net_threads.h"
#include "net_watcher.h"
#include "platform_api.h"
#include "play_list_paths.h"
#include "playback_control.h"
#include "player.h"
#include "player_steps.h"
#include "settings_reapplication.h"

namespace velmor::engine {

namespace {

// One load. Its address is the key the platform cancels the connection by.
struct NetLoad {
    std::atomic<bool> cancelled{false};
};

// The current load of each player.
class CurrentLoads {
public:
    std::shared_ptr<NetLoad> replace(int16_t number) {
        auto load = std::make_shared<NetLoad>();
        std::lock_guard lock(mutex_);
        cancel(loads_[number]);
        loads_[number] = load;
        return load;
    }
    // Cancels again on every call: a connection may have begun after the last cancel.
    void cancel(int16_t number) {
        std::lock_guard lock(mutex_);
        if (auto found = loads_.find(number); found != loads_.end()) cancel(found->second);
    }

private:
    static void cancel(const std::shared_ptr<NetLoad> &load) {
        if (!load) return;
        load->cancelled = true;
        platform().core.VP_CancelStreamURL(load.get());
    }
    std::mutex mutex_;  // guards loads_
    std::unordered_map<int16_t, std::shared_ptr<NetLoad>> loads_;
};

CurrentLoads &currentLoads() {
    static CurrentLoads instance;
    return instance;
}

// While a failed play-list load goes on with its list (on the loader's own thread): how many
// address items in a row have failed. A looping list of unreachable addresses would otherwise
// go round for ever; it ends once every item has failed in a row.
thread_local int32_t tFailedInRow = 0;

struct LoadJob {
    int16_t number;
    std::string address;
    int16_t listMode;
    int32_t failedInRow;  // address items of the list that failed just before this one
    std::shared_ptr<NetLoad> load;
};

// What the loader learnt, reported once the player's lock is released.
struct Outcome {
    uint32_t channel = 0;
    int32_t error = DJ_OK;
    bool superseded = false;     // cancelled, or the player holds another sound now
    bool continueList = false;   // a failed list item: go on with the next item
};

// Step 3 and 6 of the loader: the stream becomes the player's plain sound, with its
// notifications and the player's settings, before anything of it is heard.
void install(CPlayer &player, uint32_t channel) {
    player.channel = channel;
    player.isModule = false;
    player.isNetStream = true;
    player.isTempoStream = false;
    attachNetNotifications(player);
    VpChannelInfo info{};
    if (platform().core.BASS_ChannelGetInfo(channel, &info)) player.baseFrequency = static_cast<float>(info.freq);
    reapplyPlayerSettings(player);
}

// Settles the load's outcome in the player. Caller holds the player's lock.
void settle(CPlayer &player, const LoadJob &job, Outcome &outcome, DeferredEvents &events) {
    const bool listItem = job.listMode != 0;
    const int32_t item = listItem ? playerSteps().currentPlayListItem(player) : 0;
    if (outcome.channel == 0) {
        player.fileName.clear();
        player.stalled = false;  // nothing waits for data any more
        if (listItem) events.add(player.index, DJ_EVENT_NET_LIST_ITEM, -item);
        else events.add(player.index, DJ_EVENT_NET_OPENED, 0);
        outcome.continueList = listItem && job.failedInRow + 1 < playerSteps().playListItemCount(player);
        return;
    }
    install(player, outcome.channel);
    if (!listItem) {
        events.add(player.index, DJ_EVENT_NET_OPENED, 1);
        return;
    }
    events.add(player.index, DJ_EVENT_NET_LIST_ITEM, item);
    playSound(player, false, events);
}

uint32_t connect(const LoadJob &job, int32_t &error) {
    // Windows Media streams are not tried: the extended-formats library reads local files only.
    const uint32_t channel =
        platform().core.BASS_StreamCreateURL(job.address.c_str(), 0, VP_STREAM_META, nullptr, job.load.get());
    if (channel == 0) error = lastPlatformError();
    return channel;
}

void runLoader(const LoadJob &job) {
    CPlayer *player = findPlayer(job.number);
    if (!player || job.load->cancelled) return;
    lookupPlayer(job.number);  // the stream is made for the player's device, selected per thread
    player->stalled = true;
    raiseEvent(job.number, DJ_EVENT_NET_STALLED, 0);

    Outcome outcome;
    outcome.channel = connect(job, outcome.error);
    {
        DeferredEvents events;  // raised once the lock below is released
        std::lock_guard lock(player->mutex);
        outcome.superseded = job.load->cancelled || player->channel != 0 || player->fileName != job.address;
        if (!outcome.superseded) settle(*player, job, outcome, events);
    }
    if (outcome.superseded) {
        if (outcome.channel != 0) platform().core.BASS_StreamFree(outcome.channel);
        return;
    }
    if (outcome.continueList) {
        tFailedInRow = job.failedInRow + 1;
        playerSteps().continueWithNextListItem(job.number);
        tFailedInRow = 0;
    }
    raiseEvent(job.number, DJ_EVENT_LOADER_DONE, outcome.error);
}

}  // namespace

int32_t startInternetLoad(int16_t number, const std::string &address, int16_t listMode) {
    CPlayer *player = lookupPlayer(number);
    if (!player) return DJ_ERR_NO_PLAYER;
    LoadJob job{number, address, listMode, listMode != 0 ? tFailedInRow : 0, currentLoads().replace(number)};
    endNetStatusWatch(number);  // the old sound's, if it played
    std::lock_guard lock(player->mutex);
    if (player->channel != 0) {
        releaseSound(*player);
        player->reset();
    }
    player->listMode = listMode;
    player->fileName = address;
    if (!media::isUrlItem(address)) return DJ_ERR_FILE;
    netThreads().start(number, [job = std::move(job)] { runLoader(job); });
    return DJ_OK;
}

void cancelInternetLoad(int16_t number) { currentLoads().cancel(number); }

}  // namespace velmor::engine

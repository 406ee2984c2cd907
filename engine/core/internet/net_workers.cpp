// The internet area's steps for the rest of the engine (player_steps.h): play-list address
// items, the stream watcher of a play, and the end of a player's loader and watcher threads.
#include <mutex>
#include <optional>
#include <string>

#include "dj_api.h"
#include "net_loader.h"
#include "net_threads.h"
#include "net_watcher.h"
#include "play_list.h"
#include "player.h"
#include "player_steps.h"

namespace velmor::engine {

namespace {

// An address item of a play list: the internet loader opens it in list mode and then starts it
// or moves on by itself. Called without any lock.
bool startNetListItem(int16_t number, int32_t item) {
    CPlayer *player = findPlayer(number);
    if (!player) return false;
    std::optional<std::string> path;
    {
        std::lock_guard lock(player->mutex);
        if (player->playList) path = player->playList->itemPath(item);
    }
    return path && startInternetLoad(number, *path, 1) == DJ_OK;
}

// djCloseSound and djExit, without the player's lock: a loader or watcher may need it to end.
void stopNetWorkers(CPlayer &player) {
    const int16_t number = player.index;
    const auto stop = [number] {
        cancelInternetLoad(number);
        endNetStatusWatch(number);
    };
    stop();
    netThreads().join(number, stop);
}

}  // namespace

void registerInternetSteps(PlayerSteps &steps) {
    steps.startNetListItem = &startNetListItem;
    steps.startNetStatusWatcher = &startNetStatusWatcher;
    steps.stopNetWorkers = &stopNetWorkers;
}

}  // namespace velmor::engine

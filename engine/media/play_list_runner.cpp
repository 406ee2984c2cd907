#include "play_list_runner.h"

#include <mutex>

#include "dj_api.h"
#include "events.h"
#include "extension_points.h"
#include "play_list.h"
#include "play_list_paths.h"
#include "playback_hooks.h"
#include "player.h"
#include "sound_loader.h"

#define VELMOR_STAND_IN __attribute__((weak))

namespace velmor::engine {

namespace {

CPlayList *existingPlayList(int16_t number) {
    CPlayer *player = findPlayer(number);
    if (!player) return nullptr;
    std::lock_guard lock(player->mutex);
    return player->playList.get();
}

// Loads item `item` in list mode 1 and starts it; false when it cannot be loaded.
bool startItem(int16_t number, CPlayList &list, int32_t item) {
    const auto path = list.itemPath(item);
    if (!path) return false;
    if (media::isUrlItem(*path)) return startNetListItem(number, item);
    LoadRequest request;
    request.variant = list.forMixing() ? LoadVariant::Mixing : LoadVariant::Plain;
    request.path = *path;
    request.listMode = 1;
    // A CD track path is read into memory by the loader's CD-track rule.
    if (loadSound(number, request) != DJ_OK) return false;
    djPlaySound(number, 0);
    return true;
}

}  // namespace

CPlayList &playListOf(CPlayer &player) {
    if (!player.playList) player.playList = makeOwned<CPlayList>();
    return *player.playList;
}

void playNextListItem(int16_t number, bool wrap) {
    CPlayList *list = existingPlayList(number);
    if (!list || list->faderManaged()) return;
    std::lock_guard run(list->executionMutex);
    // Each item is tried at most once per run, so a list of items that all fail ends the run
    // even when it loops.
    const int32_t items = list->count();
    for (int32_t tried = 0; tried < items;) {
        const int32_t next = list->advance();
        if (next == kAdvanceNoItems) return;
        if (next == kAdvanceEndStopped || next == kAdvanceEndLooped) {
            raiseEvent(number, DJ_EVENT_LIST_END, 0);
            if (next == kAdvanceEndStopped && !wrap) return;
            continue;  // the next advance gives the first item
        }
        ++tried;
        if (startItem(number, *list, next)) return;
    }
}

int32_t playListItemCount(const CPlayer &player) { return player.playList ? player.playList->count() : 0; }

void continueWithNextListItem(int16_t number) { playNextListItem(number, false); }

int32_t currentPlayListItem(CPlayer &player) { return player.playList ? player.playList->currentItem() : -1; }

VELMOR_STAND_IN void runFaderListMixStep(int16_t /*player*/) {}

VELMOR_STAND_IN bool startNetListItem(int16_t /*player*/, int32_t /*item*/) { return false; }

}  // namespace velmor::engine

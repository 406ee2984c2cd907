#include "play_list_runner.h"

#include <mutex>

#include "dj_api.h"
#include "events.h"
#include "play_list.h"
#include "play_list_paths.h"
#include "playback_control.h"
#include "player.h"
#include "player_steps.h"
#include "sound_loader.h"

namespace velmor::engine {

namespace {

CPlayList *existingPlayList(int16_t number) {
    CPlayer *player = findPlayer(number);
    if (!player) return nullptr;
    std::lock_guard lock(player->mutex);
    return player->playList.get();
}

// Starts the loaded item; its events are raised after the player's lock is released.
void playLoadedItem(int16_t number) {
    CPlayer *player = lookupPlayer(number);
    if (!player) return;
    DeferredEvents events;
    std::lock_guard lock(player->mutex);
    if (player->channel != 0) playSound(*player, false, events);
}

// Loads item `item` in list mode 1 and starts it; false when it cannot be loaded.
bool startItem(int16_t number, CPlayList &list, int32_t item) {
    const auto path = list.itemPath(item);
    if (!path) return false;
    if (media::isUrlItem(*path)) return playerSteps().startNetListItem(number, item);
    LoadRequest request;
    request.variant = list.forMixing() ? LoadVariant::Mixing : LoadVariant::Plain;
    request.path = *path;
    request.listMode = 1;
    // A CD track path is read into memory by the loader's CD-track rule.
    if (loadSound(number, request) != DJ_OK) return false;
    playLoadedItem(number);
    return true;
}

int32_t itemCount(const CPlayer &player) { return player.playList ? player.playList->count() : 0; }

int32_t currentItem(CPlayer &player) { return player.playList ? player.playList->currentItem() : -1; }

void continueWithNextItem(int16_t number) { playNextListItem(number, false); }

}  // namespace

CPlayList &playListOf(CPlayer &player) {
    if (!player.playList) player.playList = makeOwned<CPlayList>();
    return *player.playList;
}

// No lock is held across the loads and events below: the list's own lock guards each advance,
// and an events callback may start another run of the same list (it then takes over).
void playNextListItem(int16_t number, bool wrap) {
    CPlayList *list = existingPlayList(number);
    if (!list || list->faderManaged()) return;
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

void registerPlayListSteps(PlayerSteps &steps) {
    steps.playListItemCount = &itemCount;
    steps.currentPlayListItem = &currentItem;
    steps.continueWithNextListItem = &continueWithNextItem;
}

}  // namespace velmor::engine

// Exports of the play lists: thin shims over the player's CPlayList and the list runner.
#include <mutex>
#include <string>

#include "api_guard.h"
#include "dj_api.h"
#include "events.h"
#include "item_probe.h"
#include "play_list.h"
#include "play_list_runner.h"
#include "playback_control.h"
#include "player_steps.h"
#include "player.h"

using namespace velmor::engine;

namespace {

// The player's list: null for an unknown player.
CPlayList *listOf(int16_t number) {
    // Returns null for an unknown player; withList and itemText turn that into DJ_ERR_NO_PLAYER.
    CPlayer *player = lookupPlayer(number);
    if (!player) return nullptr;
    // The lock covers playListOf, which makes the list on first use. It is released on return, so
    // the callers' bodies run without the player's lock.
    std::lock_guard lock(player->mutex);
    return &playListOf(*player);
}

// Runs `body` on the player's list inside guarded, with DJ_ERR_OTHER as guarded's fallback result.
// The body's 32-bit result is narrowed to the 16-bit return.
template <typename Body>
int16_t withList(int16_t number, Body &&body) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&]() -> int16_t {
        CPlayList *list = listOf(number);
        if (!list) return DJ_ERR_NO_PLAYER;
        return static_cast<int16_t>(body(*list));
    });
}

// *result is set to DJ_OK and `text` is cleared before anything else, and `result` may be null.
// For an unknown player the function returns an empty string with DJ_ERR_NO_PLAYER in *result. The
// returned pointer points into `text`, which each caller keeps thread_local, so it stays valid
// until the same thread calls the same export again.
const char *itemText(int16_t number, int16_t item, int16_t kind, int32_t *result, bool oldForm, std::string &text) {
    if (result) *result = DJ_OK;
    text.clear();
    return guarded<const char *>("", [&]() -> const char * {
        CPlayList *list = listOf(number);
        if (!list) {
            if (result) *result = DJ_ERR_NO_PLAYER;
            return text.c_str();
        }
        text = list->itemText(item, kind, oldForm);
        return text.c_str();
    });
}

// What the execute functions check first, and the player's list.
struct Execution {
    CPlayer *player = nullptr;
    CPlayList *list = nullptr;
    // DJ_OK, or the error the execute export returns at once. `list` is set even when a refusal is
    // set; `player` is null only for an unknown player.
    int32_t refusal = DJ_OK;
};

Execution beginExecution(int16_t number, bool refuseWhileStalled) {
    Execution e;
    e.player = lookupPlayer(number);
    if (!e.player) {
        e.refusal = DJ_ERR_NO_PLAYER;
        return e;
    }
    std::lock_guard lock(e.player->mutex);
    // List mode 2 is tested before the stalled check, so a stalled player in mode 2 reports
    // DJ_ERR_OTHER.
    if (e.player->listMode == 2) e.refusal = DJ_ERR_OTHER;  // a fader's automatic mix owns the sound
    else if (refuseWhileStalled && e.player->stalled) e.refusal = DJ_ERR_STALLED;
    e.list = &playListOf(*e.player);
    return e;
}

// Stops the player's sound without the stopped event: the next item's events follow.
void stopForNextItem(CPlayer &player) {
    // Declared before the lock so that it outlives it: the collected events are held until the
    // lock is released, as in playLoadedItem.
    DeferredEvents events;
    PlayerLock lock(player.mutex);
    // With channel 0 nothing is stopped.
    if (player.channel != 0) stopSoundFading(player, lock, StopOptions{}, events);
}

}  // namespace

extern "C" {

DJ_API int16_t djPlayListLoad(int16_t player, const char *path, int16_t extendedInfo) {
    return withList(player, [&](CPlayList &list) {
        // A null path is passed on as the empty string; the list uses probeItemWithPlatform to
        // probe the items it reads.
        return list.load(path ? path : "", extendedInfo, probeItemWithPlatform);
    });
}

DJ_API int16_t djPlayListSave(int16_t player, const char *path, int16_t format) {
    return withList(player, [&](CPlayList &list) { return list.save(path ? path : "", format); });
}

DJ_API int16_t djPlayListAddItem(int16_t player, const char *path, int16_t position) {
    return withList(player, [&](CPlayList &list) {
        // A null path reports DJ_ERR_MEMORY, where load and save pass an empty string. The cast
        // gives both returns of the lambda one type, because its return type is deduced.
        if (!path) return static_cast<int32_t>(DJ_ERR_MEMORY);
        return list.addItem(path, position, probeItemWithPlatform);
    });
}

DJ_API int16_t djPlayListRemoveItem(int16_t number, int16_t item) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&]() -> int16_t {
        CPlayer *player = lookupPlayer(number);
        if (!player) return DJ_ERR_NO_PLAYER;
        // Takes the lock itself instead of using withList, so the removal and the reset of
        // listMode happen under one hold of the lock.
        std::lock_guard lock(player->mutex);
        CPlayList &list = playListOf(*player);
        const int32_t result = list.removeItem(item);
        // Emptying the list takes the player out of list mode (0).
        if (list.count() == 0) player->listMode = 0;
        return static_cast<int16_t>(result);
    });
}

DJ_API int16_t djPlayListMoveItem(int16_t player, int16_t from, int16_t to) {
    return withList(player, [&](CPlayList &list) { return list.moveItem(from, to); });
}

DJ_API int16_t djPlayListGetCount(int16_t player) {
    return withList(player, [&](CPlayList &list) { return list.count(); });
}

DJ_API const char *djPlayListGetItemString(int16_t player, int16_t item, int16_t kind, int32_t *result) {
    // Each export keeps its own per-thread buffer, so the new and old forms do not overwrite each
    // other's result.
    thread_local std::string text;
    return itemText(player, item, kind, result, false, text);
}

DJ_API const char *djPlayListGetItemStringOld(int16_t player, int16_t item, int16_t kind, int32_t *result) {
    thread_local std::string text;
    return itemText(player, item, kind, result, true, text);
}

DJ_API int16_t djPlayListSetLoop(int16_t player, int16_t loop) {
    return withList(player, [&](CPlayList &list) {
        // Any nonzero value turns looping on; the same holds for shuffle and mixing below.
        list.setLoop(loop != 0);
        return DJ_OK;
    });
}

DJ_API int16_t djPlayListSetShuffle(int16_t player, int16_t shuffle) {
    return withList(player, [&](CPlayList &list) {
        list.setShuffle(shuffle != 0);
        return DJ_OK;
    });
}

DJ_API int16_t djPlayListSetForMixing(int16_t player, uint8_t forMixing) {
    return withList(player, [&](CPlayList &list) {
        list.setForMixing(forMixing != 0);
        return DJ_OK;
    });
}

DJ_API int16_t djPlayListExecute(int16_t number, int16_t restart) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&]() -> int16_t {
        // Unlike ExecNext and ExecPrev, a stalled player is not refused here.
        const Execution e = beginExecution(number, false);
        if (e.refusal != DJ_OK) return static_cast<int16_t>(e.refusal);
        // A restart, or a list that was never positioned (-1), rebuilds the order first; otherwise
        // play goes on after the current position.
        if (restart != 0 || e.list->position() == -1) e.list->rebuildOrder();
        // The next load releases the old sound: no stop first.
        if (e.list->faderManaged()) playerSteps().faderListMixStep(number);
        else playNextListItem(number, false);
        return DJ_OK;
    });
}

DJ_API int16_t djPlayListExecAt(int16_t number, int16_t position) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&]() -> int16_t {
        const Execution e = beginExecution(number, false);
        if (e.refusal != DJ_OK) return static_cast<int16_t>(e.refusal);
        // The range check runs before anything is stopped, so a bad position leaves the current
        // sound playing.
        if (position < 0 || position >= e.list->count()) return DJ_ERR_RANGE;
        stopForNextItem(*e.player);
        if (e.list->position() == -1) e.list->rebuildOrder();
        // playNextListItem advances before it loads, so the position is set one before the target.
        // For position 3 the list is set to 2, and the first advance moves to 3.
        e.list->setPosition(static_cast<int16_t>(position - 1));
        playNextListItem(number, false);
        return DJ_OK;
    });
}

DJ_API int16_t djPlayListExecNext(int16_t number) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&]() -> int16_t {
        const Execution e = beginExecution(number, true);
        if (e.refusal != DJ_OK) return static_cast<int16_t>(e.refusal);
        stopForNextItem(*e.player);
        // wrap is true: passing the end goes on from the first item even when the list does not
        // loop.
        playNextListItem(number, true);
        return DJ_OK;
    });
}

DJ_API int16_t djPlayListExecPrev(int16_t number) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&]() -> int16_t {
        const Execution e = beginExecution(number, true);
        if (e.refusal != DJ_OK) return static_cast<int16_t>(e.refusal);
        stopForNextItem(*e.player);
        // The list is stepped back before playNextListItem, whose advance starts from wherever
        // stepBack leaves the position. wrap is false, so an end that stops the list is not passed
        // over.
        e.list->stepBack();
        playNextListItem(number, false);
        return DJ_OK;
    });
}

}  // extern "C"

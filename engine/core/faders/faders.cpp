/*
 * Keeps the engine's faders and binds two players to each. initFader checks the player numbers,
 * the mode and, in play-list mode, both lists. It then stops the players the fader held before,
 * attaches the new pair (fader-managed list, faderIndex) and records them in the fader; exitFader
 * undoes the attachment. Fader fields are used under the fader's mutex and player fields under
 * each player's mutex, and this file never holds both at once.
 */
#include "faders.h"

#include <mutex>

#include "bpm_detection.h"
#include "engine.h"
#include "fader.h"
#include "one_shot_timers.h"
#include "play_list.h"
#include "play_list_runner.h"
#include "playback_control.h"
#include "player.h"

namespace velmor::engine {

namespace {

bool isPlayerNumber(int16_t number) {
    return number >= 0 && static_cast<std::size_t>(number) < engine().players.size();
}

// The list checks of play-list mode: -43 / -44 for an empty list, -45 when a list has no item
// long enough to mix. Then both play orders start again.
int32_t checkPlayLists(CPlayer &a, CPlayer &b, const FaderConfig &config) {
    // An item must be longer than the total mixing time plus the mix time, e.g. 8000 + 5000 means
    // more than 13000 ms.
    const int64_t needed = int64_t{totalMixingTime(config)} + config.mixTime;
    CPlayList *lists[2] = {nullptr, nullptr};
    CPlayer *players[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        // Each player's lock covers only reading its list pointer and count; the later loops use
        // the lists without it.
        std::lock_guard lock(players[i]->mutex);
        lists[i] = players[i]->playList.get();
        // The first player is checked first, so when both lists are empty the first list's error
        // is returned.
        if (!lists[i] || lists[i]->count() == 0) return i == 0 ? DJ_ERR_LIST1_EMPTY : DJ_ERR_LIST2_EMPTY;
    }
    for (CPlayList *list : lists) {
        bool longEnough = false;
        // Stops at the first long enough item; the comparison is strict, so an item of exactly
        // `needed` ms does not count.
        for (int32_t item = 0; item < list->count() && !longEnough; ++item)
            longEnough = list->itemDurationMs(item) > needed;
        if (!longEnough) return DJ_ERR_NO_LONG_ITEM;
    }
    // Orders are rebuilt only after both lists pass, so a failed check leaves both untouched.
    for (CPlayList *list : lists) list->rebuildOrder();
    return DJ_OK;
}

// Stops a player the fader held until now, with the stopped event.
void stopHeldPlayer(int16_t number) {
    CPlayer *player = findPlayer(number);
    if (!player) return;
    // Declared before the lock, so it is destroyed only after the lock is released.
    DeferredEvents events;
    std::lock_guard lock(player->mutex);
    // A player with no channel is left alone and gets no stopped event.
    if (player->channel == 0) return;
    StopOptions options;
    options.stoppedEvent = true;
    stopSound(*player, options, events);
}

void attachPlayer(CPlayer &player, int16_t fader) {
    std::lock_guard lock(player.mutex);
    playListOf(player).setFaderManaged(true);
    player.faderIndex = fader;
}

// Clears the list's fader flag, puts the player back in list mode 1 and detaches it.
void detachPlayer(CPlayer &player) {
    std::lock_guard lock(player.mutex);
    if (player.playList) player.playList->setFaderManaged(false);
    player.listMode = 1;
    player.faderIndex = -1;
}

}  // namespace

int16_t addFader(int16_t id, int16_t playerBase) {
    // Lets the shared timers take arms again after stopFaders refused them; their thread starts on
    // the next arm.
    fadeTimers().resume();  // stopped by the last shutdown
    engine().faders.append(makeOwned<CFader>(id, playerBase));
    return 0;
}

CFader *findFader(int16_t number) { return engine().faders.at(number); }

int32_t initFader(int16_t number, int16_t mode, int16_t a, int16_t b) {
    // The checks run in this order: player numbers, same player, mode, then the fader.
    if (!isPlayerNumber(a) || !isPlayerNumber(b)) return DJ_ERR_NO_PLAYER;
    if (a == b) return DJ_ERR_SAME_PLAYER;
    if (mode != 0 && mode != 1) return DJ_ERR_RANGE;
    CFader *fader = findFader(number);
    if (!fader) return DJ_ERR_OTHER;
    // The players used are offset by the fader's base, e.g. base 4 with a 0 and b 1 picks players
    // 4 and 5.
    CPlayer *playerA = findPlayer(static_cast<int16_t>(fader->playerBase + a));
    CPlayer *playerB = findPlayer(static_cast<int16_t>(fader->playerBase + b));
    if (!playerA || !playerB) return DJ_ERR_OTHER;

    int16_t heldA = -1, heldB = -1;
    FaderConfig config{};
    {
        std::lock_guard lock(fader->mutex);
        // The mode is stored before the list checks, so an init that fails them still leaves the
        // new mode set.
        fader->mode = static_cast<FaderMode>(mode);
        // The configuration is copied so the list checks run without the fader's lock while they
        // lock players.
        config = fader->config;
        heldA = fader->playerA;
        heldB = fader->playerB;
    }
    if (mode == 1) {
        if (const int32_t result = checkPlayLists(*playerA, *playerB, config); result != DJ_OK) return result;
    }
    // Players held until now are stopped, even when one of them is attached again below.
    for (int16_t held : {heldA, heldB})
        if (held != -1) stopHeldPlayer(held);
    attachPlayer(*playerA, number);
    attachPlayer(*playerB, number);
    std::lock_guard lock(fader->mutex);
    // The fader keeps the absolute player indexes, not the relative a and b.
    fader->playerA = playerA->index;
    fader->playerB = playerB->index;
    return DJ_OK;
}

int32_t exitFader(int16_t number) {
    CFader *fader = findFader(number);
    if (!fader) return DJ_ERR_OTHER;
    int16_t a = -1, b = -1;
    {
        std::lock_guard lock(fader->mutex);
        a = fader->playerA;
        b = fader->playerB;
    }
    CPlayer *playerA = findPlayer(a);
    if (!playerA) return DJ_ERR_OTHER;
    detachPlayer(*playerA);
    CPlayer *playerB = findPlayer(b);
    if (!playerB) return DJ_ERR_OTHER;
    detachPlayer(*playerB);
    std::lock_guard lock(fader->mutex);
    fader->mixCounter = -1;
    fader->playerA = -1;
    fader->playerB = -1;
    return DJ_OK;
}

int32_t faderTotalMixingTime(int16_t number) {
    const CFader *fader = findFader(number);
    return fader ? totalMixingTime(configOf(*fader)) : DJ_ERR_OTHER;
}

int32_t faderMixingSeconds(int16_t faderIndex) {
    const CFader *fader = findFader(faderIndex);
    if (!fader) return -1;
    std::lock_guard lock(fader->mutex);
    if (fader->mode != FaderMode::TwoPlayers) return -1;
    // Summed in 64 bits, then truncated to whole seconds: 8000 + 5000 ms gives 13, and so does
    // 13999 ms.
    return static_cast<int32_t>((int64_t{totalMixingTime(fader->config)} + fader->config.mixTime) / 1000);
}

uint32_t faderBpmRange(int16_t faderIndex) {
    const CFader *fader = findFader(faderIndex);
    if (!fader) return 0;
    const FaderConfig config = configOf(*fader);
    return bpmRangeWord(config.bpmMin, config.bpmMax);
}

void stopFaders() {
    // Stopping first waits for a running action; stop already dropped every armed timer, so the
    // ids are just cleared.
    fadeTimers().stop();
    for (CFader *fader : engine().faders.snapshot()) {
        std::lock_guard lock(fader->mutex);
        fader->fadeInTimer = 0;
        fader->fadeOutTimer = 0;
    }
}

}  // namespace velmor::engine

#include "fader_mix.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "dj_api.h"
#include "fader.h"
#include "faders.h"
#include "one_shot_timers.h"
#include "play_list.h"
#include "player.h"
#include "player_fades.h"
#include "position_query.h"
#include "sound_loader.h"

namespace velmor::engine {

namespace {

constexpr int32_t kShortestTimerMs = 10;

struct MixPlayers {
    int16_t incoming = -1;
    int16_t outgoing = -1;
};

std::chrono::milliseconds timerDelay(int32_t ms) {
    return std::chrono::milliseconds(ms == 0 ? kShortestTimerMs : ms);
}

int32_t statusOf(int16_t number) {
    CPlayer *player = findPlayer(number);
    if (!player) return DJ_STATUS_NONE;
    std::lock_guard lock(player->mutex);
    return playerStatus(*player);
}

int32_t listCountOf(int16_t number) {
    CPlayer *player = findPlayer(number);
    if (!player) return 0;
    std::lock_guard lock(player->mutex);
    return player->playList ? player->playList->count() : 0;
}

bool idle(int32_t status) { return status == DJ_STATUS_STOPPED || status == DJ_STATUS_PAUSED; }

// Two-player mode: the playing player goes out; with both idle A comes in.
int32_t chooseTwoPlayers(int16_t a, int16_t b, MixPlayers &mix) {
    const int32_t statusA = statusOf(a), statusB = statusOf(b);
    if (statusA == DJ_STATUS_PLAYING && idle(statusB)) mix = {b, a};
    else if (statusB == DJ_STATUS_PLAYING && idle(statusA)) mix = {a, b};
    else if (idle(statusA) && idle(statusB)) mix = {a, b};
    else if (statusA == DJ_STATUS_PLAYING && statusB == DJ_STATUS_PLAYING) return DJ_ERR_BOTH_PLAYING;
    else return DJ_ERR_FADER_STATE;
    return DJ_OK;
}

// Arms the fade-in of `incoming` and, unless this is a play-list fader's first mix, the
// fade-out of `outgoing`.
void armFadeTimers(CFader &fader, int16_t incoming, int16_t outgoing) {
    int32_t volume = 1000;
    if (CPlayer *out = findPlayer(outgoing)) {
        std::lock_guard lock(out->mutex);
        volume = static_cast<int32_t>(out->volume) * 10;
    }
    std::lock_guard lock(fader.mutex);
    fader.fadeInVolume = volume;
    fader.fadeInTimer = fadeTimers().arm(timerDelay(fader.config.fadeInDelay), [incoming] { startFadeIn(incoming); });
    if (fader.mixCounter != 0)
        fader.fadeOutTimer =
            fadeTimers().arm(timerDelay(fader.config.fadeOutDelay), [outgoing] { startFadeOut(outgoing); });
}

// Loads a play-list item into the target player for mixing. A CD track path goes through the
// mixing loader's CD rule (its copy into memory is the CD tracks' part; a copy that cannot be
// made counts as an item that cannot be loaded).
bool loadListItem(int16_t target, const std::string &path) {
    LoadRequest request;
    request.variant = LoadVariant::Mixing;
    request.path = path;
    request.listMode = 2;
    return loadSound(target, request) == DJ_OK;
}

// True when the loaded sound is long enough to mix: longer than the mix time and the cue.
bool longEnoughToMix(int16_t target, const FaderConfig &config) {
    CPlayer *player = findPlayer(target);
    if (!player) return false;
    std::lock_guard lock(player->mutex);
    return int64_t{config.mixTime} + config.cuePosition < int64_t{soundDurationMs(*player)};
}

// The play-list mix step. Each item of the target list is tried at most once per mix; when
// none can be loaded or is long enough, the step ends with nothing started.
void listMixStep(CFader &fader, int16_t faderNumber) {
    int16_t a = -1, b = -1;
    int32_t counter = 0;
    FaderConfig config{};
    {
        std::lock_guard lock(fader.mutex);
        counter = ++fader.mixCounter;
        a = fader.playerA;
        b = fader.playerB;
        config = fader.config;
    }
    const bool even = counter % 2 == 0;
    const int16_t target = even ? a : b;
    const int16_t other = even ? b : a;
    CPlayList *list = nullptr;
    for (int16_t number : {a, b}) {
        if (CPlayer *player = findPlayer(number)) {
            std::lock_guard lock(player->mutex);
            player->faderIndex = faderNumber;
            if (number == target) list = player->playList.get();
        }
    }
    if (!list) return;
    const int32_t items = list->count();
    for (int32_t tried = 0; tried < items; ++tried) {
        int32_t next = list->advance();
        if (next < 0) next = list->advance();  // the order is exhausted: from its first item again
        if (next < 0) return;                  // no items
        const std::optional<std::string> path = list->itemPath(next);
        if (!path || !loadListItem(target, *path) || !longEnoughToMix(target, config)) continue;
        armFadeTimers(fader, target, other);
        return;
    }
}

// Steps 4 to 6 of the mix start, once the players are chosen.
void startChosenMix(CFader &fader, int16_t faderNumber, FaderMode mode, const MixPlayers &mix) {
    if (CPlayer *out = findPlayer(mix.outgoing)) {
        std::lock_guard lock(out->mutex);
        out->cdReaderRunning = false;  // a CD track still being copied for it stops
        out->mixPointPercent = 0.0f;
    }
    raiseEvent(mix.outgoing, DJ_EVENT_MIX_STARTED, 0);
    if (mode == FaderMode::PlayLists) listMixStep(fader, faderNumber);
    else armFadeTimers(fader, mix.incoming, mix.outgoing);
}

// The automatic mix of a player that reached its mix point, on the timers' thread.
void mixAtMixPoint(int16_t faderNumber, int16_t player) {
    CFader *fader = findFader(faderNumber);
    if (!fader) return;
    std::unique_lock mixing(fader->mixing, std::try_to_lock);
    if (!mixing.owns_lock()) return;
    FaderMode mode = FaderMode::None;
    {
        std::lock_guard lock(fader->mutex);
        mode = fader->mode;
    }
    if (mode == FaderMode::PlayLists) {
        raiseEvent(player, DJ_EVENT_MIX_STARTED, 0);
        listMixStep(*fader, faderNumber);
    }
}

}  // namespace

int32_t startMix(int16_t faderNumber) {
    CFader *fader = findFader(faderNumber);
    if (!fader) return DJ_ERR_OTHER;
    std::unique_lock mixing(fader->mixing, std::try_to_lock);
    if (!mixing.owns_lock()) return DJ_ERR_OTHER;
    int16_t a = -1, b = -1;
    int32_t counter = -1;
    FaderMode mode = FaderMode::None;
    {
        std::lock_guard lock(fader->mutex);
        a = fader->playerA;
        b = fader->playerB;
        counter = fader->mixCounter;
        mode = fader->mode;
    }
    if (a == -1) return DJ_ERR_FADER_STATE;
    MixPlayers mix;
    if (mode == FaderMode::PlayLists) {
        if (listCountOf(a) == 0) return DJ_ERR_LIST1_EMPTY;
        if (listCountOf(b) == 0) return DJ_ERR_LIST2_EMPTY;
        mix = (counter + 1) % 2 == 0 ? MixPlayers{a, b} : MixPlayers{b, a};
    } else if (const int32_t result = chooseTwoPlayers(a, b, mix); result != DJ_OK) {
        return result;
    }
    startChosenMix(*fader, faderNumber, mode, mix);
    return DJ_OK;
}

void checkMixPoint(CPlayer &player, float percentage, DeferredEvents & /*events*/) {
    if (!(player.mixPointPercent > 0.0f) || percentage < player.mixPointPercent || player.faderIndex == -1) return;
    const CFader *fader = findFader(player.faderIndex);
    if (!fader) return;
    FaderMode mode = FaderMode::None;
    {
        std::lock_guard lock(fader->mutex);
        mode = fader->mode;
    }
    // Cleared here, so the mix is handed over once; the mix start clears it too.
    player.mixPointPercent = 0.0f;
    const int16_t faderNumber = player.faderIndex;
    const int16_t number = player.index;
    if (mode == FaderMode::TwoPlayers)
        fadeTimers().arm(std::chrono::milliseconds(0), [faderNumber] { startMix(faderNumber); });
    else if (mode == FaderMode::PlayLists)
        fadeTimers().arm(std::chrono::milliseconds(0), [faderNumber, number] { mixAtMixPoint(faderNumber, number); });
}

void runFaderListMixStep(int16_t number) {
    int16_t faderNumber = -1;
    if (CPlayer *player = findPlayer(number)) {
        std::lock_guard lock(player->mutex);
        faderNumber = player->faderIndex;
    }
    CFader *fader = findFader(faderNumber);
    if (!fader) return;
    std::unique_lock mixing(fader->mixing, std::try_to_lock);
    if (mixing.owns_lock()) listMixStep(*fader, faderNumber);
}

}  // namespace velmor::engine

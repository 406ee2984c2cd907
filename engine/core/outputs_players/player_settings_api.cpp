// Exports: the per-player settings that only store a value.
#include <algorithm>
#include <mutex>
#include <string>

#include "api_guard.h"
#include "dj_api.h"
#include "player.h"

using namespace velmor::engine;

namespace {

// Runs `change` on the player under its lock; nothing for an unknown player.
template <typename Change>
bool changePlayer(int16_t number, Change change) {
    CPlayer *player = lookupPlayer(number);
    if (!player) return false;
    std::lock_guard lock(player->mutex);
    change(*player);
    return true;
}

}  // namespace

extern "C" {

// Only units 0 to 4 are accepted: 5 or -1 return 0 without touching the player, and an unknown
// player also returns 0.
DJ_API uint8_t djSetScaleUnits(int16_t player, int16_t units) {
    if (units < 0 || units >= 5) return 0;
    return changePlayer(player, [&](CPlayer &p) { p.scaleUnits = units; }) ? 1 : 0;
}

DJ_API void djSetRwForwGranularity(int16_t player, int16_t step) {
    // Out-of-range steps are clamped rather than rejected, so 0 becomes 1 and 25 becomes 20.
    changePlayer(player, [&](CPlayer &p) { p.seekStep = std::clamp<int16_t>(step, 1, 20); });
}

DJ_API void djSetRwForwGranularityType(int16_t player, int16_t type) {
    changePlayer(player, [&](CPlayer &p) { p.seekStepType = std::clamp<int16_t>(type, 0, 1); });
}

DJ_API void djSetSmoothingTimeLength(int16_t player, int32_t ms) {
    // A negative time is stored as 0, which stopSoundFading treats as no fade; 9000 becomes 5000.
    changePlayer(player, [&](CPlayer &p) { p.smoothingMs = std::clamp<int32_t>(ms, 0, 5000); });
}

DJ_API void djSetSoundsDir(int16_t player, const char *dir) {
    // Wrapped in guardedVoid because the string work here can throw, and the throw must stay
    // inside the export.
    guardedVoid([&] {
        changePlayer(player, [&](CPlayer &p) {
            if (p.channel == 0) return;  // ignored while no sound is loaded
            p.soundsDir = dir ? dir : "";
            // A trailing slash is added so names can be appended directly: "sounds" becomes
            // "sounds/", while a null or empty dir stays empty.
            if (!p.soundsDir.empty() && p.soundsDir.back() != '/') p.soundsDir += '/';
        });
    });
}

DJ_API void djSetRewindOnStop(int16_t player, uint8_t rewind) {
    changePlayer(player, [&](CPlayer &p) { p.rewindOnStop = rewind != 0; });
}

DJ_API void djSetRewindOnEOF(int16_t player, uint8_t rewind) {
    changePlayer(player, [&](CPlayer &p) { p.rewindOnEof = rewind != 0; });
}

}  // extern "C"

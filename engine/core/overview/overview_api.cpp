// Export: the overview of a player's sound.
#include "dj_api.h"
#include "playback_api_shim.h"
#include "sound_overview.h"

#include <string>

using namespace velmor::engine;

namespace {
constexpr int32_t kMostPoints = 1 << 20;
}  // namespace

extern "C" {

DJ_API int32_t djGetSoundOverview(int16_t player, int32_t points, float *minMax) {
    if (points < 1 || points > kMostPoints || !minMax) return DJ_ERR_RANGE;
    std::string path;
    const int32_t loaded = withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        if (p.channel == 0) return int32_t{DJ_ERR_NO_SOUND};
        if (!p.isModule && !p.isNetStream && p.memorySourceKind == 0 && p.fileName != "memory file") path = p.fileName;
        return int32_t{DJ_OK};
    });
    if (loaded != DJ_OK) return loaded;
    // Without the player's lock: a worker of an older sound may have to be joined.
    return guarded<int32_t>(DJ_ERR_OTHER, [&] {
        switch (requestSoundOverview(player, path, static_cast<std::size_t>(points), minMax)) {
        case OverviewState::Ready: return int32_t{DJ_OK};
        case OverviewState::Failed: return int32_t{DJ_ERR_FILE};
        default: return int32_t{DJ_ERR_NOT_AVAILABLE};
        }
    });
}

}  // extern "C"

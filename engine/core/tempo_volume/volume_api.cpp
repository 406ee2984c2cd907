// Exports: volume and balance.
#include <cmath>

#include "dj_api.h"
#include "playback_api_shim.h"
#include "volume.h"

using namespace velmor::engine;

namespace {
// The value of `scale` that selects the engine's decibel form; any other value passes the volume
// through as percent.
constexpr int16_t kDecibelScale = 1;
}

extern "C" {

// The conversion happens before the player's lock is taken. For example, scale 1 with -6 dB gives
// 100 * exp(-0.3), about 74.1 percent.
DJ_API int16_t djSetPlayerVolume(int16_t player, float volume, int16_t scale) {
    // Infinite decibels are refused as any infinity is (not taken as silence).
    const float percent = !std::isfinite(volume) ? NAN : scale == kDecibelScale ? decibelsToPercent(volume) : volume;
    return withLockedPlayer<int16_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        return static_cast<int16_t>(setPlayerVolume(p, percent));
    });
}

DJ_API float djGetPlayerVolume(int16_t player, int16_t scale) {
    // The error codes are returned as floats here, so callers compare this float result against
    // the same negative codes the int16 exports return.
    return withLockedPlayer<float>(player, float{DJ_ERR_NO_PLAYER}, float{DJ_ERR_OTHER}, [&](CPlayer &p, DeferredEvents &) {
        return playerVolume(p, scale == kDecibelScale);
    });
}

DJ_API int16_t djSetPlayerBalance(int16_t player, int16_t balance) {
    return withLockedPlayer<int16_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        return static_cast<int16_t>(setPlayerBalance(p, balance));
    });
}

// This reads back on a 0..100 scale while djSetPlayerBalance takes -50..50: setting -50 gives pan
// -100, which reads back as (-100 + 100) / 2 = 0.
DJ_API int16_t djGetPlayerBalance(int16_t player) {
    return withLockedPlayer<int16_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER,
                                     [](CPlayer &p, DeferredEvents &) { return playerBalance(p); });
}

}  // extern "C"

// Exports: BPM detection.
#include "api_guard.h"
#include "bpm_worker.h"
#include "dj_api.h"
#include "playback_api_shim.h"

using namespace velmor::engine;

extern "C" {

// Hands startBpmDetection to withLockedPlayer, with DJ_ERR_NO_PLAYER and DJ_ERR_OTHER as its
// fallback codes; 0 only means the worker started, and the tempo arrives later as the BPM event.
DJ_API int32_t djAnalyseSoundBPM(int16_t player) {
    return withLockedPlayer<int32_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER,
                                     [](CPlayer &p, DeferredEvents &) { return startBpmDetection(p); });
}

// Switches automatic detection engine-wide and answers the stored value; guarded falls back to
// `on` itself.
DJ_API int32_t djSetAutomaticBPM(int32_t on) {
    return guarded<int32_t>(on, [&] { return setAutomaticBpm(on); });
}

}  // extern "C"

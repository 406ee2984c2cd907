// Exports: faders and the total mixing time.
#include <cstring>
#include <mutex>

#include "api_guard.h"
#include "dj_api.h"
#include "fader.h"
#include "fader_mix.h"
#include "faders.h"

using namespace velmor::engine;

extern "C" {

// Each export runs its work inside guarded; the int32_t results of initFader, exitFader and
// startMix are narrowed to int16_t.
DJ_API int16_t djAddFader(int16_t id, int16_t playerBase) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return addFader(id, playerBase); });
}

DJ_API int16_t djFaderInit(int16_t fader, int16_t mode, int16_t a, int16_t b) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(initFader(fader, mode, a, b)); });
}

DJ_API int16_t djFaderExit(int16_t fader) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(exitFader(fader)); });
}

DJ_API int16_t djStartManualFading(int16_t fader) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(startMix(fader)); });
}

DJ_API FaderConfig *djGetFaderConfig(int16_t fader) {
    // Hands out the address of the fader's own configuration, so the caller reads and writes the
    // live values without the fader's mutex.
    return guarded<FaderConfig *>(nullptr, [&]() -> FaderConfig * {
        CFader *found = findFader(fader);
        return found ? &found->config : nullptr;
    });
}

DJ_API int32_t djSetFaderConfig(int16_t fader, const FaderConfig *config) {
    return guarded<int32_t>(DJ_ERR_OTHER, [&]() -> int32_t {
        CFader *found = findFader(fader);
        if (!found) return DJ_ERR_OTHER;
        // The fader is checked first, so an unknown fader with a null configuration gets
        // DJ_ERR_OTHER.
        if (!config) return DJ_ERR_RANGE;
        std::lock_guard lock(found->mutex);
        // The whole struct is replaced under the fader's lock, the lock that faderMixingSeconds
        // takes to read it.
        std::memcpy(&found->config, config, sizeof(FaderConfig));
        return DJ_OK;
    });
}

DJ_API int32_t djGetTotalMixingTime(int16_t fader) {
    return guarded<int32_t>(DJ_ERR_OTHER, [&] { return faderTotalMixingTime(fader); });
}

}  // extern "C"

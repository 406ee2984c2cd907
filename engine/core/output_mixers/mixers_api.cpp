// Exports: the output change and the sound-card mixers.
#include "api_guard.h"
#include "dj_api.h"
#include "mixer_list.h"
#include "output_change.h"

using namespace velmor::engine;

extern "C" {

// guarded returns its first argument when the work throws. The casts to int16_t truncate the
// engine's 32-bit results.
DJ_API int16_t djChangeOutputDevice(int16_t player, int16_t output) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(changeOutputDevice(player, output)); });
}

DJ_API int16_t djEnumMixerDevices(void) {
    return guarded<int16_t>(DJ_ERR_OTHER, [] { return static_cast<int16_t>(enumerateMixers()); });
}

DJ_API int16_t djGetMixersCount(void) {
    // The failure value is 0, so a failed count reads as having no mixers.
    return guarded<int16_t>(0, [] { return waveOutMixerCount(); });
}

DJ_API const char *djGetMixerDesc(int16_t mixer, int32_t *error) {
    // An empty string on failure, like mixerName's own answer for an unknown number.
    return guarded<const char *>("", [&] { return mixerName(mixer, error); });
}

DJ_API int16_t djGetMixerVolume(int16_t mixer, int16_t line) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(mixerVolume(mixer, line)); });
}

DJ_API int16_t djSetMixerVolume(int16_t mixer, int16_t line, int16_t percent) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&] { return static_cast<int16_t>(setMixerVolume(mixer, line, percent)); });
}

}  // extern "C"

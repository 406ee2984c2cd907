// Exports: tempo, rate and pitch.
#include "dj_api.h"
#include "playback_api_shim.h"
#include "tempo.h"

using namespace velmor::engine;

extern "C" {

// Runs the setter on the locked player through withLockedPlayer, giving it DJ_ERR_NO_PLAYER and
// DJ_ERR_OTHER as its failure results; the setter's code is narrowed to the 16-bit export result.
DJ_API int16_t djSetTempoPerc(int16_t player, float tempo) {
    return withLockedPlayer<int16_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &events) {
        return static_cast<int16_t>(setPlayerTempo(p, tempo, events));
    });
}

// As for tempo; the rate setter's duration event goes into `events`.
DJ_API int16_t djSetRatePerc(int16_t player, float rate) {
    return withLockedPlayer<int16_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &events) {
        return static_cast<int16_t>(setPlayerRate(p, rate, events));
    });
}

// Pitch raises no event, so the lambda leaves the events list unused.
DJ_API int16_t djSetPitch(int16_t player, int16_t semitones) {
    return withLockedPlayer<int16_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        return static_cast<int16_t>(setPlayerPitch(p, semitones));
    });
}

// The quality is kept even when no tempo stream is loaded.
DJ_API int16_t djSetStretchQuality(int16_t player, int16_t quality) {
    return withLockedPlayer<int16_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        return static_cast<int16_t>(setPlayerStretchQuality(p, quality));
    });
}

}  // extern "C"

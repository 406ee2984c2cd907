// Exports: effects, equalizer bands, EAX, and what the output supports.
#include "api_guard.h"
#include "dj_api.h"
#include "platform_api.h"
#include "playback_api_shim.h"
#include "player_effects.h"

using namespace velmor::engine;

namespace {

// Inclusive upper bound of effect types, so valid types run from 0 to kEffectCount - 1.
constexpr int16_t kLastEffectType = kEffectCount - 1;
constexpr int16_t kLastBand = kEqualizerBandCount - 1;

bool validType(int16_t type) { return type >= 0 && type <= kLastEffectType; }

// The common shape of the effect exports: an unknown type is refused before the player is
// looked up; then the player, its sound, and the operation under its lock.
template <typename Operation>
int16_t withEffect(int16_t player, int16_t type, Operation &&operation) noexcept {
    // The type is checked before the player is looked up, so a bad type gives DJ_ERR_RANGE even
    // for an unknown player.
    if (!validType(type)) return DJ_ERR_RANGE;
    // DJ_ERR_NO_PLAYER and DJ_ERR_OTHER are the fallback results handed to withLockedPlayer; the
    // deferred events are not used by any effect operation.
    return withLockedPlayer<int16_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        // Channel 0 means no sound is loaded, and every effect operation acts on the channel, so
        // it is refused first.
        if (p.channel == 0) return static_cast<int16_t>(DJ_ERR_NO_SOUND);
        // Operations return 32-bit engine codes, which are narrowed to the 16-bit result of the
        // exports.
        return static_cast<int16_t>(operation(p));
    });
}

// The band functions' shape: the player, its sound, the band number and the operation.
template <typename Operation>
int16_t withBand(int16_t player, int16_t band, Operation &&operation) noexcept {
    return withLockedPlayer<int16_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        if (p.channel == 0) return static_cast<int16_t>(DJ_ERR_NO_SOUND);
        // Unlike withEffect, the band number is checked only after the player and its sound, so an
        // unknown player with a bad band gives DJ_ERR_NO_PLAYER.
        if (band < 0 || band > kLastBand) return static_cast<int16_t>(DJ_ERR_RANGE);
        return static_cast<int16_t>(operation(p));
    });
}

bool validBand(uint32_t frequency, int16_t bandwidth) {
    // Centre from 80 to 16000 Hz and bandwidth from 1 to 36 semitones, both inclusive; for
    // example, 20 Hz or 48 semitones is refused.
    return frequency >= 80 && frequency <= 16000 && bandwidth >= 1 && bandwidth <= 36;
}

// Gain in dB from -15 to 15 inclusive.
bool validGain(int16_t gain) { return gain >= -15 && gain <= 15; }

// Answers about the player's output device (0 for an unknown player).
template <typename Question>
uint8_t askOutput(int16_t player, Question &&question) noexcept {
    // The player is only locked to confirm it exists; the question asks the platform about the
    // output device. An unknown player and a failure both give 0.
    return withLockedPlayer<uint8_t>(player, 0, 0, [&](CPlayer &, DeferredEvents &) -> uint8_t {
        return question() ? 1 : 0;
    });
}

}  // namespace

extern "C" {

DJ_API uint8_t djIsWmaAvailable(void) {
    // Needs no player: it only reads the platform's WMA flag.
    return guarded<uint8_t>(0, [] { return platform().wmaAvailable ? uint8_t{1} : uint8_t{0}; });
}

DJ_API uint8_t djIsEaxAvailable(int16_t player) { return askOutput(player, outputHasEax); }

// outputHasEffects requires a DirectSound version of 8 or more.
DJ_API uint8_t djIsDX8Available(int16_t player) { return askOutput(player, outputHasEffects); }

DJ_API int16_t djGetDirectXEffect(int16_t player, int16_t type) {
    return withEffect(player, type, [&](CPlayer &p) { return effectIsOn(p, type); });
}

DJ_API int16_t djSetDirectXEffect(int16_t player, int16_t type, uint8_t enable) {
    return withEffect(player, type, [&](CPlayer &p) { return switchEffect(p, type, enable != 0); });
}

DJ_API int16_t djGetDirectXEffectParameters(int16_t player, int16_t type, void *parameters) {
    // A null block is refused before the player is looked up.
    if (!parameters) return DJ_ERR_RANGE;
    return withEffect(player, type, [&](CPlayer &p) { return readEffectParameters(p, type, parameters); });
}

DJ_API int16_t djSetDirectXEffectParameters(int16_t player, int16_t type, const void *parameters) {
    if (!parameters) return DJ_ERR_RANGE;
    // writeEffectParameters copies effectParameterSize(type) bytes from `parameters`, so the
    // caller's block must be at least that large.
    return withEffect(player, type, [&](CPlayer &p) { return writeEffectParameters(p, type, parameters); });
}

DJ_API int16_t djSetEAXEffect(int16_t player, int16_t preset) {
    return withLockedPlayer<int16_t>(player, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER, [&](CPlayer &p, DeferredEvents &) {
        if (p.channel == 0) return static_cast<int16_t>(DJ_ERR_NO_SOUND);
        // -1 (kEaxOff) switches the environment off; 0 to 25 select a preset.
        if (preset < kEaxOff || preset > kLastEaxPreset) return static_cast<int16_t>(DJ_ERR_RANGE);
        return static_cast<int16_t>(setEaxPreset(p, preset));
    });
}

DJ_API int16_t djSetEqualizerBand(int16_t player, int16_t band, uint32_t frequency, int16_t bandwidth, uint8_t enable) {
    return withBand(player, band, [&](CPlayer &p) {
        // Both branches return int32_t so the lambda has one return type.
        if (!validBand(frequency, bandwidth)) return static_cast<int32_t>(DJ_ERR_RANGE);
        // This form sets the band with a gain of 0 dB.
        return setEqualizerBand(p, band, static_cast<float>(frequency), bandwidth, 0.0f, enable != 0);
    });
}

DJ_API int16_t djSetEqualizerBandAndGain(int16_t player, int16_t band, uint32_t frequency, int16_t bandwidth,
                                         int16_t gain, uint8_t enable) {
    return withBand(player, band, [&](CPlayer &p) {
        if (!validBand(frequency, bandwidth) || !validGain(gain)) return static_cast<int32_t>(DJ_ERR_RANGE);
        // Here the gain reaches the platform as given; djSetEqualizerBandGain stores and applies
        // its negation.
        return setEqualizerBand(p, band, static_cast<float>(frequency), bandwidth, gain, enable != 0);
    });
}

DJ_API int16_t djSetEqualizerBandGain(int16_t player, int16_t band, int16_t gain) {
    return withBand(player, band, [&](CPlayer &p) {
        // The band must already be on, or setEqualizerBandGain returns -28.
        if (!validGain(gain)) return static_cast<int32_t>(DJ_ERR_RANGE);
        return setEqualizerBandGain(p, band, gain);
    });
}

}  // extern "C"

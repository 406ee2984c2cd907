/*
 * Keeps each player's effect and equalizer slots in step with the effects attached to its channel.
 * A slot holds the platform handle (0 when off) and the last settings, so an effect switched on
 * again, or put on a new channel, gets the same settings back. attach, detach and applyParameters
 * wrap the platform calls, and a refused call gives lastPlatformError(). removeEffects and
 * reapplyEffects are the close and load steps. The EAX preset is set on the output device and
 * remembered in the player.
 */
#include "player_effects.h"

#include <array>
#include <cmath>
#include <cstring>

#include "dj_api.h"
#include "player_steps.h"
#include "platform_api.h"
#include "player.h"

namespace velmor::engine {

namespace {

// The platform effect type attached for every equalizer band; the effect slots use their own index
// as the platform type.
constexpr uint32_t kEqualizerType = 7;
// Byte size of each effect type's parameter block, indexed by type.
constexpr std::array<std::size_t, kEffectCount> kParameterSizes = {28, 24, 20, 20, 28, 8, 48, 12, 16};

// The platform's parametric-equalizer block: centre Hz, bandwidth semitones, gain dB.
struct BandParameters {
    float centre, bandwidth, gain;
};

// Takes the handle out of its slot and removes it from the channel.
void detach(CPlayer &player, uint32_t &handle) {
    // The slot is cleared before the removal and the removal's result is not checked, so the slot
    // reads as off either way.
    const uint32_t old = handle;
    handle = 0;
    platform().core.BASS_ChannelRemoveFX(player.channel, old);
}

// Attaches an effect of `type` at priority 0: its handle, or 0 with the translated error in `*result`.
uint32_t attach(CPlayer &player, uint32_t type, int32_t *result) {
    const uint32_t handle = platform().core.BASS_ChannelSetFX(player.channel, type, 0);
    if (handle == 0) *result = lastPlatformError();
    return handle;
}

int32_t applyParameters(uint32_t handle, const void *block) {
    // BASS_FXSetParameters returns nonzero on success.
    return platform().core.BASS_FXSetParameters(handle, block) ? DJ_OK : lastPlatformError();
}

}  // namespace

// at() throws for a type outside 0..8, so callers check the range first.
std::size_t effectParameterSize(int16_t type) { return kParameterSizes.at(static_cast<std::size_t>(type)); }

int32_t effectIsOn(const CPlayer &player, int16_t type) { return player.effects.at(type).handle != 0 ? 1 : 0; }

int32_t switchEffect(CPlayer &player, int16_t type, bool on) {
    EffectSlot &slot = player.effects.at(type);
    if (!on) {
        detach(player, slot.handle);
        return DJ_OK;
    }
    // An effect that is already on is removed and attached anew. Only then are the stored
    // parameters applied; a first switch-on keeps the platform's defaults.
    const bool again = slot.handle != 0;
    if (again) detach(player, slot.handle);
    int32_t result = DJ_OK;
    slot.handle = attach(player, static_cast<uint32_t>(type), &result);
    // The old effect is already gone, so a failed attach leaves the effect off with handle 0.
    if (slot.handle == 0) return result;
    return again ? applyParameters(slot.handle, slot.parameters.data()) : DJ_OK;
}

int32_t readEffectParameters(CPlayer &player, int16_t type, void *block) {
    EffectSlot &slot = player.effects.at(type);
    // An effect that is off is attached only for the read and then removed again, so it stays off.
    const bool borrowed = slot.handle == 0;
    if (borrowed) {
        int32_t result = DJ_OK;
        slot.handle = attach(player, static_cast<uint32_t>(type), &result);
        if (slot.handle == 0) return result;
    }
    const bool read = platform().core.BASS_FXGetParameters(slot.handle, block) != 0;
    const int32_t result = read ? DJ_OK : lastPlatformError();
    // It is detached even when the read failed, which returns the slot to off.
    if (borrowed) detach(player, slot.handle);
    return result;
}

int32_t writeEffectParameters(CPlayer &player, int16_t type, const void *block) {
    EffectSlot &slot = player.effects.at(type);
    if (slot.handle == 0) return DJ_ERR_FX_INACTIVE;
    // The block is stored before it is applied, so a block the platform refuses is still the one
    // reapplied on the next switch-on.
    std::memcpy(slot.parameters.data(), block, effectParameterSize(type));
    return applyParameters(slot.handle, slot.parameters.data());
}

int32_t setEaxPreset(CPlayer &player, int16_t preset) {
    // -1 keeps the environment, decay and damping and silences it by a zero mix volume; a preset
    // brings its own mix volume.
    const float volume = preset == kEaxOff ? 0.0f : -1.0f;
    // The preset is stored only after the platform accepted it.
    if (!platform().core.BASS_SetEAXParameters(preset, volume, -1.0f, -1.0f)) return lastPlatformError();
    player.eaxPreset = preset;
    return DJ_OK;
}

int32_t setEqualizerBand(CPlayer &player, int16_t band, float centre, float bandwidth, float gain, bool on) {
    EqualizerBand &slot = player.eqBands.at(band);
    if (!on) {
        detach(player, slot.handle);
        return DJ_OK;
    }
    // The old band is removed first; on any later failure the band stays off, with its previous
    // centre, bandwidth and gain still stored.
    if (slot.handle != 0) detach(player, slot.handle);
    int32_t result = DJ_OK;
    const uint32_t handle = attach(player, kEqualizerType, &result);
    if (handle == 0) return result;
    const BandParameters parameters{centre, bandwidth, gain};
    result = applyParameters(handle, &parameters);
    if (result != DJ_OK) {
        // A band the platform refused is not left on the channel at its default setting.
        platform().core.BASS_ChannelRemoveFX(player.channel, handle);
        return result;
    }
    // The slot's handle and settings change together, and only after success.
    slot = {handle, centre, bandwidth, gain};
    return DJ_OK;
}

int32_t setEqualizerBandGain(CPlayer &player, int16_t band, int16_t gain) {
    EqualizerBand &slot = player.eqBands.at(band);
    if (slot.handle == 0) return DJ_ERR_EQ_INACTIVE;
    // The stored gain is the negation: gain 6 is kept and applied as -6 dB.
    slot.gain = -static_cast<float>(gain);
    const BandParameters parameters{slot.centre, slot.bandwidth, slot.gain};
    return applyParameters(slot.handle, &parameters);
}

void removeEffects(CPlayer &player) {
    const PlatformCore &core = platform().core;
    for (EffectSlot &effect : player.effects) {
        if (effect.handle != 0) core.BASS_ChannelRemoveFX(player.channel, effect.handle);
        // Only the handles are cleared; the stored parameters and band settings remain.
        effect.handle = 0;
    }
    for (EqualizerBand &band : player.eqBands) {
        if (band.handle != 0) core.BASS_ChannelRemoveFX(player.channel, band.handle);
        band.handle = 0;
    }
}

void reapplyEffects(CPlayer &player) {
    // Failures are not reported: the load itself succeeded.
    for (int16_t type = 0; type < kEffectCount; ++type) {
        // switchEffect on a slot that holds a handle removes it, attaches a new one and applies
        // the stored block, which is then written once more.
        if (player.effects[type].handle == 0) continue;
        if (switchEffect(player, type, true) == DJ_OK) writeEffectParameters(player, type, player.effects[type].parameters.data());
    }
    for (int16_t band = 0; band < kEqualizerBandCount; ++band) {
        const EqualizerBand kept = player.eqBands[band];
        if (kept.handle == 0) continue;
        // The stored values are truncated to whole numbers, for example a centre of 1000.7 Hz
        // becomes 1000.
        setEqualizerBand(player, band, std::trunc(kept.centre), std::trunc(kept.bandwidth), std::trunc(kept.gain), true);
    }
    // For a tempo stream the EAX preset is not set again.
    if (!player.isTempoStream) setEaxPreset(player, player.eaxPreset);
}

namespace {

bool deviceInfo(VpDeviceInfo *info) {
    *info = {};
    info->size = sizeof *info;
    return platform().core.BASS_GetInfo(info) != 0;
}

}  // namespace

bool outputHasEax() {
    VpDeviceInfo info;
    return deviceInfo(&info) && info.eax != 0;
}

bool outputHasEffects() {
    VpDeviceInfo info;
    return deviceInfo(&info) && info.dsver >= 8;
}

}  // namespace velmor::engine

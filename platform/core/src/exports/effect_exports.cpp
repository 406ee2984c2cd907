// Channel effects and the device environment.
#include "dsp/effect.h"
#include "effect_handles.h"
#include "exports/lookup.h"
#include "mixer.h"
#include "device.h"

using namespace velmor::platform;

namespace {

// The channel that holds `effect`, or null with VP_ERROR_HANDLE set. A handle whose channel was
// freed is forgotten here.
std::shared_ptr<Channel> channelOfEffect(VpHandle effect) {
    // Effect 0 skips the lookup; an unknown effect yields owner 0.
    const VpHandle owner = effect ? effectHandles().channelOf(effect) : 0;
    auto channel = owner ? runtime().channels.find(owner) : nullptr;
    if (!channel) {
        // The map still names a channel that no longer exists, so the entry is dropped.
        if (owner) effectHandles().remove(effect);
        setError(VP_ERROR_HANDLE);
    }
    return channel;
}

}  // namespace

extern "C" {

VP_EXPORT VpHandle BASS_ChannelSetFX(VpHandle handle, uint32_t type, int32_t priority) {
    return guarded<VpHandle>(0, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return VpHandle{0};
        // The effect runs at the channel's ring rate and channel count.
        auto effect = dsp::makeEffect(type, channel->ringRate(), channel->channels());
        if (!effect) return fail<VpHandle>(VP_ERROR_ILLTYPE, 0);
        const VpHandle fx = runtime().channels.nextHandle();
        effectHandles().add(fx, handle);
        channel->effects().attach(fx, type, priority, std::move(effect));
        // As in RemoveFX and FXSetParameters, the channel is told after each change to its
        // effects.
        channel->effectsChanged();
        return succeed(fx);
    });
}

VP_EXPORT VpBool BASS_ChannelRemoveFX(VpHandle handle, VpHandle fx) {
    return guarded<VpBool>(0, [&] {
        auto channel = lookupChannel(handle);
        if (!channel) return VpBool{0};
        // The effect must belong to this handle in the map and also be found in the channel's
        // chain.
        if (effectHandles().channelOf(fx) != handle || !channel->effects().remove(fx))
            return fail<VpBool>(VP_ERROR_HANDLE, 0);
        effectHandles().remove(fx);
        channel->effectsChanged();
        return succeed<VpBool>(1);
    });
}

VP_EXPORT VpBool BASS_FXSetParameters(VpHandle fx, const void *params) {
    return guarded<VpBool>(0, [&] {
        auto channel = channelOfEffect(fx);
        if (!channel) return VpBool{0};
        bool accepted = false;
        // A failed call and values the effect refuses both report VP_ERROR_ILLPARAM.
        if (!params || !channel->effects().setParameters(fx, params, &accepted) || !accepted)
            return fail<VpBool>(VP_ERROR_ILLPARAM, 0);
        channel->effectsChanged();
        return succeed<VpBool>(1);
    });
}

VP_EXPORT VpBool BASS_FXGetParameters(VpHandle fx, void *params) {
    return guarded<VpBool>(0, [&] {
        auto channel = channelOfEffect(fx);
        if (!channel) return VpBool{0};
        if (!params) return fail<VpBool>(VP_ERROR_ILLPARAM, 0);
        // An effect the channel no longer holds fails with VP_ERROR_HANDLE.
        if (!channel->effects().getParameters(fx, params)) return fail<VpBool>(VP_ERROR_HANDLE, 0);
        return succeed<VpBool>(1);
    });
}

VP_EXPORT VpBool BASS_SetEAXParameters(int32_t environment, float volume, float decay, float damping) {
    return guarded<VpBool>(0, [&] {
        auto device = currentDevice();
        if (!device) return VpBool{0};
        // The environment checks the values itself; a refusal reports VP_ERROR_ILLPARAM.
        if (!device->mixer().environment().set(environment, volume, decay, damping))
            return fail<VpBool>(VP_ERROR_ILLPARAM, 0);
        return succeed<VpBool>(1);
    });
}

}  // extern "C"

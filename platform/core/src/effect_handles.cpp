/*
 * Maps each effect handle to its channel handle under one mutex, shared through the single
 * instance effectHandles() returns.
 */
#include "effect_handles.h"

namespace velmor::platform {

void EffectHandles::add(VpHandle effect, VpHandle channel) {
    std::lock_guard lock(mutex_);
    // Adding an effect again overwrites its channel.
    channels_[effect] = channel;
}

VpHandle EffectHandles::channelOf(VpHandle effect) {
    std::lock_guard lock(mutex_);
    const auto it = channels_.find(effect);
    return it == channels_.end() ? 0 : it->second;
}

void EffectHandles::remove(VpHandle effect) {
    std::lock_guard lock(mutex_);
    channels_.erase(effect);
}

EffectHandles &effectHandles() {
    static EffectHandles handles;
    return handles;
}

}  // namespace velmor::platform

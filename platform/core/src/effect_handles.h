// Which channel each effect handle belongs to. Effect handles come from the channels' handle
// counter, so they never equal a channel handle and are never reused.
#pragma once

#include <mutex>
#include <unordered_map>

#include "velmor/platform.h"

namespace velmor::platform {

class EffectHandles {
public:
    void add(VpHandle effect, VpHandle channel);
    // The channel of `effect`, 0 when unknown.
    VpHandle channelOf(VpHandle effect);
    void remove(VpHandle effect);

private:
    std::mutex mutex_;
    std::unordered_map<VpHandle, VpHandle> channels_;
};

EffectHandles &effectHandles();

}  // namespace velmor::platform

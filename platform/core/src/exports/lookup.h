// Shared steps of the exported shims.
#pragma once

#include <memory>

#include "channel.h"
#include "error.h"
#include "runtime.h"

namespace velmor::platform {

// The live channel behind `handle`, or null with VP_ERROR_HANDLE set.
inline std::shared_ptr<Channel> lookupChannel(VpHandle handle) {
    auto channel = handle ? runtime().channels.find(handle) : nullptr;
    if (!channel) setError(VP_ERROR_HANDLE);
    return channel;
}

// The calling thread's current device, or null with VP_ERROR_INIT set.
inline std::shared_ptr<Device> currentDevice() {
    auto device = runtime().devices.find(runtime().devices.current());
    if (!device) setError(VP_ERROR_INIT);
    return device;
}

constexpr uint64_t kAllOnes64 = VP_FAILED_64;
constexpr uint32_t kAllOnes32 = VP_FAILED_32;

// Creates a channel over `source` (see velmor/source.h createChannel).
VpHandle makeChannel(std::unique_ptr<Source> source, uint32_t flags);

}  // namespace velmor::platform

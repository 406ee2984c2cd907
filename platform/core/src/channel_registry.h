// Every live channel by handle. Handles are never reused, so a freed handle stays unknown.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "channel.h"

namespace velmor::platform {

class ChannelRegistry {
public:
    VpHandle nextHandle();
    void add(std::shared_ptr<Channel> channel);
    std::shared_ptr<Channel> find(VpHandle handle);
    std::shared_ptr<Channel> remove(VpHandle handle);
    // Removes and returns the channels playing on `device`.
    std::vector<std::shared_ptr<Channel>> removeOnDevice(const Device *device);
    std::vector<std::shared_ptr<Channel>> removeAll();
    std::vector<std::shared_ptr<Channel>> snapshot();
    size_t size();

private:
    std::mutex mutex_;  // guards both members
    uint32_t lastHandle_ = 0;
    std::unordered_map<VpHandle, std::shared_ptr<Channel>> channels_;
};

}  // namespace velmor::platform

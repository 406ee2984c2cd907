/*
 * Keeps every registered channel in one map from handle to shared channel, guarded by a single
 * mutex that each method holds for its whole body, so handle allocation, lookups and removals
 * never see a half-changed map. Handles come from nextHandle and are stored by add under the
 * handle the channel reports. The remove methods hand the removed channels back to the caller, so
 * they stay alive after they leave the map.
 */
#include "channel_registry.h"

namespace velmor::platform {

VpHandle ChannelRegistry::nextHandle() {
    std::lock_guard lock(mutex_);
    do {
        // The counter is a uint32_t, so after 4294967295 it wraps to 0, which is skipped, and the
        // loop also passes over any handle still in the map.
        ++lastHandle_;
    } while (lastHandle_ == 0 || channels_.count(lastHandle_));
    return lastHandle_;
}

void ChannelRegistry::add(std::shared_ptr<Channel> channel) {
    std::lock_guard lock(mutex_);
    const VpHandle handle = channel->handle();
    // emplace leaves an existing entry with the same handle in place and drops this one.
    channels_.emplace(handle, std::move(channel));
}

std::shared_ptr<Channel> ChannelRegistry::find(VpHandle handle) {
    std::lock_guard lock(mutex_);
    const auto it = channels_.find(handle);
    return it == channels_.end() ? nullptr : it->second;
}

std::shared_ptr<Channel> ChannelRegistry::remove(VpHandle handle) {
    std::lock_guard lock(mutex_);
    const auto it = channels_.find(handle);
    if (it == channels_.end()) return nullptr;
    auto channel = std::move(it->second);
    channels_.erase(it);
    return channel;
}

// Matches by raw device pointer; erase returns the next iterator, so the loop advances only when
// nothing was erased.
std::vector<std::shared_ptr<Channel>> ChannelRegistry::removeOnDevice(const Device *device) {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Channel>> removed;
    for (auto it = channels_.begin(); it != channels_.end();) {
        if (it->second->device().get() == device) {
            removed.push_back(std::move(it->second));
            it = channels_.erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

std::vector<std::shared_ptr<Channel>> ChannelRegistry::removeAll() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Channel>> removed;
    for (auto &entry : channels_) removed.push_back(std::move(entry.second));
    channels_.clear();
    return removed;
}

// The copies keep each channel alive even if another thread removes it while the caller walks the
// list.
std::vector<std::shared_ptr<Channel>> ChannelRegistry::snapshot() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Channel>> list;
    list.reserve(channels_.size());
    for (const auto &entry : channels_) list.push_back(entry.second);
    return list;
}

size_t ChannelRegistry::size() {
    std::lock_guard lock(mutex_);
    return channels_.size();
}

}  // namespace velmor::platform

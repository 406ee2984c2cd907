/*
 * Keeps one process-wide map from channel to its last detected BPM. Every call holds the map's
 * mutex, so calls from different threads do not race.
 */
#include "bpm_results.h"

#include <mutex>
#include <unordered_map>

namespace velmor::platform::fx {

namespace {

struct Results {
    std::mutex lock;  // guards byChannel
    std::unordered_map<VpHandle, float> byChannel;
};

// A function-local static is built on first use, and the language makes that initialisation
// thread-safe.
Results &results() {
    static Results instance;
    return instance;
}

}  // namespace

void rememberBpm(VpHandle channel, float bpm) {
    std::lock_guard guard(results().lock);
    results().byChannel[channel] = bpm;
}

std::optional<float> rememberedBpm(VpHandle channel) {
    std::lock_guard guard(results().lock);
    const auto found = results().byChannel.find(channel);
    if (found == results().byChannel.end()) return std::nullopt;
    return found->second;
}

bool forgetBpm(VpHandle channel) {
    std::lock_guard guard(results().lock);
    return results().byChannel.erase(channel) > 0;
}

}  // namespace velmor::platform::fx

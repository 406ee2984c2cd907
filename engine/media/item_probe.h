// The item probe: opens a play-list item through the platform once to learn its duration and
// its ID3v1 block.
#pragma once

#include <string>

#include "play_list_item.h"

namespace velmor::engine {

// Runs on the caller's thread with the player's output as the current device; no lock held.
ItemProbeResult probeItemWithPlatform(const std::string &path);

}  // namespace velmor::engine

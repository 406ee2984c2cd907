// An output that fails under a playing sound (its sound server went away, its card was
// unplugged) is a change of the system's sound devices: it raises event 5 (number 0, data 0).
// The platform has then paused the player's channel where it stood; a play opens the output
// again once it is back.
#pragma once

#include <cstdint>

namespace velmor::engine {

// Watches the output of a player's new channel. Caller holds the player's lock.
void watchOutputFailure(uint32_t channel);

}  // namespace velmor::engine

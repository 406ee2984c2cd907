// Closing a player's sound (djCloseSound).
#pragma once

#include <cstdint>

namespace velmor::engine {

// Stops the sound without the stopped event, stops the CD track reader, switches effects and
// equalizer bands off, mutes the EAX mix, releases the sound and resets the player, then
// raises event 14. 0, -1 unknown player, -20 no sound, or the stop's result. No lock held.
int32_t closeSound(int16_t number);

}  // namespace velmor::engine

// Moving a player's sound to another output device.
#pragma once

#include <cstdint>

namespace velmor::engine {

// djChangeOutputDevice: 0, 1 when the player already plays on that output, DJ_ERR_NO_PLAYER,
// DJ_ERR_DRIVER for an output that is not listed or not initialised, or the loader's result
// code when the sound could not be loaded again on the new output.
int32_t changeOutputDevice(int16_t player, int16_t output);

}  // namespace velmor::engine

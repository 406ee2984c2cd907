// A CD's tracks as items of a play list.
#pragma once

#include <cstdint>

namespace velmor::engine {

// Appends one item per track of the disc in drive `drive`, each as its track path, to the
// player's play list (nothing is removed first). 0, or -1, -35, the platform's error for the
// track count, or the code of building a track path (the items added before it stay).
int32_t addCdTracksToPlayList(int16_t player, int16_t drive);

}  // namespace velmor::engine

// The sound-card mixer list and the volumes of its master and wave-out lines.
//
// Thread contract: every function runs on a caller's thread; one lock serialises them, so a
// rebuild of the list never pulls a mixer from under a volume call. A name returned by
// mixerName() stays valid until the next rebuild or djExit.
#pragma once

#include <cstdint>

namespace velmor::engine {

// Rebuilds the list: the number of host mixers, or DJ_ERR_OTHER when one cannot be opened (the
// list then holds those before it).
int32_t enumerateMixers();
// The number of mixers with a wave-out line: mixer numbers below are wave-out indexes.
int16_t waveOutMixerCount();
// The mixer's name; "" with DJ_ERR_RANGE in `*error` for a number outside the list.
const char *mixerName(int16_t mixer, int32_t *error);
// Line 0 is the speakers (master) line, 1 the wave-out line. Volumes are percent, 0..100.
// DJ_ERR_NO_MIXER, DJ_ERR_RANGE for another line, DJ_ERR_OTHER when the line cannot be reached.
int32_t mixerVolume(int16_t mixer, int16_t line);
// 0, or the codes of mixerVolume (DJ_ERR_RANGE also for a percentage outside 0..100).
int32_t setMixerVolume(int16_t mixer, int16_t line, int16_t percent);

}  // namespace velmor::engine

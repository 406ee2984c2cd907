// A sound-card mixer the engine lists: a mixer of this host with its speakers (master) and
// wave-out lines.
#pragma once

#include <cstdint>
#include <string>

#include "object.h"

namespace velmor::engine {

// Thread contract: made and replaced only by the mixer list (mixer_list.h), under its lock.
class CMixer : public CObject {
public:
    const char *className() const override { return "CMixer"; }

    int16_t deviceId = -1;      // position among the host's mixers
    int16_t waveOutIndex = -1;  // position among the mixers with a wave-out line; -1 without one
    bool hasWaveOut = false;
    std::string name;           // the card's name, or "NOT A WAVEOUT"
    std::string control;        // the host mixer's control device
    std::string waveElement;    // the host mixer's wave-out element
};

}  // namespace velmor::engine

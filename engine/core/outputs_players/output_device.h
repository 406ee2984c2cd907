// An output device the engine lists: one per platform output device except the silent device 0.
#pragma once

#include <cstdint>
#include <string>

#include "object.h"
#include "velmor/platform.h"

namespace velmor::engine {

// Thread contract: made by djInit; `initialised` and `info` are written only by djInitOutputs
// (on the caller's thread, before any player can use the output) and read afterwards.
class COutput : public CObject {
public:
    const char *className() const override { return "COutput"; }

    std::string description;      // the platform's device description
    int32_t deviceNumber = -1;    // platform device number; list entry k is device k + 1
    bool initialised = false;     // set by djInitOutputs
    VpDeviceInfo info{};          // filled by djInitOutputs (minimum buffer, EAX, effects version)
    int32_t latencyMs = -1;       // measured latency; -1 unknown (not measured)
    int32_t minBufferMs = -1;     // minimum buffer; -1 unknown
    uint32_t sampleRate = 44100;  // default sample rate
};

}  // namespace velmor::engine

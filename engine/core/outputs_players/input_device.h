// A recording device the engine lists, with its input channels (lines).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "object.h"

namespace velmor::engine {

class CInputChannel;  // one input line of a device (defined with the recorders and inputs)

// Thread contract: made by djInit, used on callers' threads by the input functions, which own
// `initialised` and `channels`.
class CInput : public CObject {
public:
    const char *className() const override { return "CInput"; }

    std::string description;     // the platform's recording-device description
    int32_t deviceNumber = -1;   // platform recording-device number
    bool initialised = false;
    std::vector<Owned<CInputChannel>> channels;
};

}  // namespace velmor::engine

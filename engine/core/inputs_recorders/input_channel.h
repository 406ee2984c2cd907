// One input line (microphone, line in, ...) of a recording device the engine lists.
#pragma once

#include <cstdint>
#include <string>

#include "object.h"

namespace velmor::engine {

// Thread contract: made by djInitInputs, read-only afterwards.
class CInputChannel : public CObject {
public:
    const char *className() const override { return "CInputChannel"; }

    std::string name;    // the platform's input name
    int32_t index = -1;  // the platform's input number on its device
};

}  // namespace velmor::engine

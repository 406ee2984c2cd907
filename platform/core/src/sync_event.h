// A sync condition met on a channel, on its way to the notification thread.
#pragma once

#include <cstdint>

#include "velmor/platform.h"

namespace velmor::platform {

struct SyncEvent {
    VpHandle channel = 0;
    uint32_t type = 0;  // VP_SYNC_*
    uint32_t data = 0;
    uint64_t clock = 0;  // device clock of the frame it belongs to; dispatched once that is heard
};

}  // namespace velmor::platform

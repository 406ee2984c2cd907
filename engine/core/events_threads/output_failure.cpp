#include "output_failure.h"

#include "dj_api.h"
#include "events.h"
#include "platform_api.h"

namespace velmor::engine {

namespace {

// On the platform's notification thread, with no engine lock held.
void outputFailed(VpHandle, VpHandle, uint32_t, void *) { raiseEvent(0, DJ_EVENT_DEVICES_CHANGED, 0); }

}  // namespace

void watchOutputFailure(uint32_t channel) {
    platform().core.BASS_ChannelSetSync(channel, VP_SYNC_DEV_FAIL, 0, &outputFailed, nullptr);
}

}  // namespace velmor::engine

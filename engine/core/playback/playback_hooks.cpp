// Weak stand-ins for the steps of playback_hooks.h; a strong definition elsewhere replaces each
// one at link time.
#include "playback_hooks.h"

#define VELMOR_STAND_IN __attribute__((weak))

namespace velmor::engine {

VELMOR_STAND_IN int32_t playListItemCount(const CPlayer & /*player*/) { return 0; }
VELMOR_STAND_IN void continueWithNextListItem(int16_t /*player*/) {}
VELMOR_STAND_IN void notifyFeedbackStopped(CPlayer & /*player*/) {}
VELMOR_STAND_IN void notifyWaveformStopped(CPlayer & /*player*/) {}
VELMOR_STAND_IN void feedWaveform(CPlayer & /*player*/) {}
VELMOR_STAND_IN void checkMixPoint(CPlayer & /*player*/, float /*percentage*/, DeferredEvents & /*events*/) {}
VELMOR_STAND_IN void checkTriggers(CPlayer & /*player*/, float /*percentage*/, DeferredEvents & /*events*/) {}
VELMOR_STAND_IN void rearmTriggersAhead(CPlayer & /*player*/) {}
VELMOR_STAND_IN void reportRecorderLevels() {}
VELMOR_STAND_IN void startNetStatusWatcher(CPlayer & /*player*/) {}

}  // namespace velmor::engine

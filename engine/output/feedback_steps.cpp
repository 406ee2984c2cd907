// What playback and the poll round ask of the visual feedback.
#include "feedback_refresh.h"
#include "playback_hooks.h"
#include "player_displays.h"

namespace velmor::engine {

void notifyFeedbackStopped(CPlayer &player) { clearDisplaysOnStop(player); }

void notifyWaveformStopped(CPlayer &player) { rewindWaveformDisplay(player); }

void feedWaveform(CPlayer &player) { feedWaveformDisplay(player); }

}  // namespace velmor::engine

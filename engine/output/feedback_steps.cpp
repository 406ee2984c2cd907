// What playback, the poll round and shutdown ask of the visual feedback.
#include "feedback_refresh.h"
#include "player_displays.h"
#include "player_steps.h"

namespace velmor::engine {

namespace {

void notifyFeedbackStopped(CPlayer &player) { clearDisplaysOnStop(player); }

void notifyWaveformStopped(CPlayer &player) { rewindWaveformDisplay(player); }

void feedWaveform(CPlayer &player) { feedWaveformDisplay(player); }

}  // namespace

void registerFeedbackSteps(PlayerSteps &steps) {
    steps.notifyFeedbackStopped = &notifyFeedbackStopped;
    steps.notifyWaveformStopped = &notifyWaveformStopped;
    steps.feedWaveform = &feedWaveform;
    steps.stopFeedbackRefreshTimer = &stopFeedbackRefreshTimer;
}

}  // namespace velmor::engine

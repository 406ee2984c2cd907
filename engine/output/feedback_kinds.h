// The kinds of display and the switch that turns a player's display slot into its class.
#pragma once

#include <cstdint>

#include "dj_api.h"
#include "feedback.h"
#include "oscilloscope.h"
#include "spectrum.h"
#include "vu_meter.h"
#include "waveform.h"

namespace velmor::engine {

enum FeedbackKind : int16_t {
    kFeedbackVuMeter = DJ_FEEDBACK_VU_METER,
    kFeedbackSpectrum = DJ_FEEDBACK_SPECTRUM,
    kFeedbackOscilloscope = DJ_FEEDBACK_OSCILLOSCOPE,
    kFeedbackWaveform = DJ_FEEDBACK_WAVEFORM,
    kFeedbackFaderGraph = DJ_FEEDBACK_FADER_GRAPH,  // owned by a fader, not a player
};

inline bool isPlayerFeedbackKind(int16_t kind) { return kind >= kFeedbackVuMeter && kind <= kFeedbackWaveform; }

// Calls `action` with the display as its own class. `kind` must be a player kind (0 to 3) and
// `display` a display of that kind.
template <typename Action>
void visitDisplay(CFeedback &display, int16_t kind, Action &&action) {
    switch (kind) {
    case kFeedbackVuMeter: action(static_cast<CVuMeter &>(display)); break;
    case kFeedbackSpectrum: action(static_cast<CSpectrum &>(display)); break;
    case kFeedbackOscilloscope: action(static_cast<COscilloscope &>(display)); break;
    case kFeedbackWaveform: action(static_cast<CWaveform &>(display)); break;
    default: break;
    }
}

}  // namespace velmor::engine

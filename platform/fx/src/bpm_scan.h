// Tempo detection over a stretch of a decoding channel.
#pragma once

#include "bpm_detector.h"
#include "velmor/platform.h"

namespace velmor::platform::fx {

struct BpmStretch {
    double startSeconds = 0.0;
    double endSeconds = 0.0;
};

// Positions the decoding channel at the start, decodes up to the end (or the channel's end)
// and detects the tempo within `range`. Returns the BPM, 0 when the sound has no beat there;
// on a failure returns a negative value with `*error` set (VP_ERROR_*).
float scanBpm(VpHandle channel, const BpmStretch &stretch, const BpmRange &range, VpBpmProgressProc *progress,
              int32_t *error);

}  // namespace velmor::platform::fx

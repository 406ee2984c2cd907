// Where each decoded frame lies on the stream's timeline, counted in samples from the first
// sample a straight decode gives.
//
// Container timestamps are not always sample-precise (ASF counts milliseconds, raw AC3
// truncates 90 kHz ticks), so the timeline is the count of samples decoded, and timestamps
// only place a frame after a seek. Every frame decoded while the count is known is remembered
// by its timestamp, so a seek back into audio decoded before lands on the exact sample even
// where the timestamps are coarse; in audio never decoded, a seek is as exact as the
// container's timestamps.
#pragma once

#include <cstdint>
#include <map>

extern "C" {
#include <libavutil/rational.h>
}

namespace velmor::platform::ext {

class SampleTimeline {
public:
    SampleTimeline(AVRational timeBase, int64_t startTime, int rate);

    // The timeline frame of a decoded frame stamped `timestamp` (AV_NOPTS_VALUE when absent)
    // that follows the previous one ending at `expected` (-1 right after a seek). -1 when
    // nothing places it.
    int64_t startOf(int64_t timestamp, int64_t expected);
    // After a seek: the count must be re-established from timestamps.
    void lostTrack() { exact_ = false; }
    // The stream timestamp (time base units) near timeline frame `frame`.
    int64_t timestampOf(int64_t frame) const;

private:
    int64_t framesOf(int64_t timestamp) const;

    AVRational timeBase_;
    int64_t startTime_;
    int rate_;
    bool precise_;          // timestamps count single samples
    bool exact_ = true;     // the running count is known to be right
    int64_t anchor_ = -1;   // timestamp frames of the first decoded frame
    std::map<int64_t, int64_t> known_;  // timestamp -> timeline frame, for frames counted exactly
};

}  // namespace velmor::platform::ext

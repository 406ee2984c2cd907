/*
 * Maps container timestamps to sample counts at the stream rate and back, anchored at the first
 * stamped frame. startOf prefers the running count, falls back to timestamps after a seek, and
 * remembers exactly counted placements.
 */
#include "sample_timeline.h"

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

namespace velmor::platform::ext {

// With time base 1/44100 at 44100 Hz, den % rate is 0, so each timestamp step names one sample.
SampleTimeline::SampleTimeline(AVRational timeBase, int64_t startTime, int rate)
    : timeBase_(timeBase), startTime_(startTime), rate_(rate),
      precise_(timeBase.num == 1 && timeBase.den > 0 && timeBase.den % rate == 0) {}

int64_t SampleTimeline::framesOf(int64_t timestamp) const {
    return av_rescale_q(timestamp - startTime_, timeBase_, AVRational{1, rate_});
}

int64_t SampleTimeline::timestampOf(int64_t frame) const {
    const int64_t anchor = anchor_ < 0 ? 0 : anchor_;
    return startTime_ + av_rescale_q(frame + anchor, AVRational{1, rate_}, timeBase_);
}

int64_t SampleTimeline::startOf(int64_t timestamp, int64_t expected) {
    const bool stamped = timestamp != AV_NOPTS_VALUE;
    if (stamped && anchor_ < 0) anchor_ = framesOf(timestamp);
    if (stamped) {
        if (const auto known = known_.find(timestamp); known != known_.end()) {
            exact_ = true;
            return known->second;
        }
    }
    int64_t start = expected;
    if (start < 0) {
        if (!stamped) return -1;
        start = framesOf(timestamp) - anchor_;
        exact_ = precise_;
    }
    if (exact_ && stamped) known_.emplace(timestamp, start);
    return start;
}

}  // namespace velmor::platform::ext

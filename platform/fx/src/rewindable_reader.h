// The source side of a tempo stream: reads the upstream and keeps its most recent frames, so
// that the stretcher can go back to a frame already read (a route rebuilt from the frame being
// heard) and can be padded past the source's end with the source's own last frames.
#pragma once

#include <cstdint>
#include <vector>

#include "frame_reader.h"

namespace velmor::platform::fx {

// Thread contract: one thread at a time (the render thread).
class RewindableReader {
public:
    RewindableReader(FrameReader &upstream, uint32_t channels, int64_t keptFrames);

    // The upstream now stands at `frame` (after a seek): nothing is kept any more.
    void restart(uint64_t frame);

    // Kept frames first (after a rewind), then the upstream. Returns the frames read, 0 at the
    // upstream's end, -1 when it failed.
    int64_t read(float *out, int64_t frames);

    // The next read starts at `frame`; false (nothing changes) when that frame is not kept.
    bool rewind(uint64_t frame);

    // Frame the next read delivers.
    uint64_t position() const { return next_; }

    // `frames` frames of padding past the end: back and forth over the kept frames, starting
    // from the last one backwards, so there is no jump where the source ends (silence when
    // nothing was kept).
    void pad(float *out, int64_t frames);

private:
    void keep(const float *frames, int64_t count);
    float *slot(uint64_t frame) { return kept_.data() + (frame % capacity_) * channels_; }

    FrameReader &upstream_;
    const uint32_t channels_;
    const uint64_t capacity_;
    std::vector<float> kept_;  // ring indexed by absolute source frame
    uint64_t keptEnd_ = 0;     // frame after the newest kept one = the upstream's position
    uint64_t keptCount_ = 0;
    uint64_t next_ = 0;
    uint64_t paddingStep_ = 0;
};

}  // namespace velmor::platform::fx

// A stretch back end of a tempo stream: turns source frames into output frames at a speed and
// a pitch that change live. The tempo processor feeds it and takes what it makes.
#pragma once

#include <cstdint>

namespace velmor::platform::fx {

struct StretchRatios {
    double speed = 1.0;  // source frames per output frame
    double pitch = 1.0;  // frequency factor
};

// Thread contract: one thread at a time (the render thread). Nothing here blocks; a back end
// may allocate only in its constructor and in `start`.
class StretchBackend {
public:
    virtual ~StretchBackend() = default;

    // Whether a move between these ratios can be made live; when not, the processor starts the
    // back end again (`start`) and crossfades into it.
    virtual bool liveChange(const StretchRatios &from, const StretchRatios &to) const = 0;

    // Empty, at these ratios; `changing` when it starts because the controls changed, so more
    // changes may follow soon.
    virtual void start(const StretchRatios &ratios, bool changing) = 0;
    virtual void set(const StretchRatios &ratios) = 0;
    // Whether it would run better started again at the ratios it has (the processor does so,
    // crossfading as for a change that cannot be made live).
    virtual bool wantsRestart() const { return false; }

    virtual void put(const float *frames, int64_t count) = 0;
    // Up to `frames` output frames; 0 when it needs more input, -1 when it failed.
    virtual int64_t take(float *out, int64_t frames) = 0;
};

}  // namespace velmor::platform::fx

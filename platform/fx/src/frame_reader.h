// Where the source frames of a tempo stream come from (a decoding channel, or a generated
// signal in tests).
#pragma once

#include <cstdint>

namespace velmor::platform::fx {

class FrameReader {
public:
    virtual ~FrameReader() = default;
    // Interleaved float frames; returns frames read, 0 at the end, -1 on an error.
    virtual int64_t read(float *out, int64_t frames) = 0;
};

}  // namespace velmor::platform::fx

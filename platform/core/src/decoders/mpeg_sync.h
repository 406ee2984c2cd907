// Whether bytes hold MPEG audio: several valid frame headers in a row, each where the one
// before it ends. mpg123 resyncs through almost anything (modules, MP4 boxes, program streams
// hold sync-like patterns), so it only gets data that passes this check.
#pragma once

#include <cstdint>

#include "byte_source.h"

namespace velmor::platform {

// True when a chain of consecutive, consistent MPEG audio frames starts within a short
// distance of `start` (a stream shorter than the chain counts when its frames run to the end).
bool holdsMpegFrames(const ByteSource &bytes, uint64_t start);

}  // namespace velmor::platform

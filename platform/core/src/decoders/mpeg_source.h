// MPEG audio Layer I/II/III through libmpg123: gapless, sample-accurate seeking.
#pragma once

#include <memory>

#include "byte_source.h"

namespace velmor::platform {

// Takes the stream's bytes; null with `*error` set when they are not MPEG audio. The whole
// stream is indexed at open, so the length is exact even without an info frame and every
// seek is sample-accurate (VP_STREAM_ACCURATE or not).
std::unique_ptr<Source> openMpeg(std::unique_ptr<ByteSource> bytes, int32_t *error);

}  // namespace velmor::platform

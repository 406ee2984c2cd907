// MPEG audio Layer I/II/III through libmpg123: gapless, sample-accurate seeking.
#pragma once

#include <memory>

#include "byte_source.h"

namespace velmor::platform {

// Takes the stream's bytes; null with `*error` set when they are not MPEG audio. With
// VP_STREAM_ACCURATE in `flags` the whole stream is indexed at open, so the length is exact
// even without an info frame.
std::unique_ptr<Source> openMpeg(std::unique_ptr<ByteSource> bytes, uint32_t flags, int32_t *error);

}  // namespace velmor::platform

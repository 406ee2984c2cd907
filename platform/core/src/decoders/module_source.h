// Tracker modules (MOD, MTM, S3M, XM, IT and MO3) through libopenmpt.
#pragma once

#include <memory>

#include "byte_source.h"

namespace velmor::platform {

// Renders the module as stereo float at `rate` Hz. The module plays once and ends at its song
// end (a backward jump that would repeat the song counts as the end); looping is the
// channel's business, by seeking back to the start.
std::unique_ptr<Source> openModuleSource(std::unique_ptr<ByteSource> bytes, uint32_t rate, int32_t *error);

}  // namespace velmor::platform

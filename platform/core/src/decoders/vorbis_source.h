// Ogg Vorbis through libvorbisfile.
#pragma once

#include <memory>

#include "byte_source.h"

namespace velmor::platform {

std::unique_ptr<Source> openVorbis(std::unique_ptr<ByteSource> bytes, int32_t *error);

}  // namespace velmor::platform

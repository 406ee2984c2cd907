// Extended formats through FFmpeg: WMA/ASF, AAC/M4A, ALAC, AC3, WavPack, Opus.
#pragma once

#include <memory>

#include "decoders.h"

namespace velmor::platform::ext {

// Opens the first audio stream of `input`. Null with `*error` set on failure: 2 when the
// bytes cannot be read, 41 when no accepted container holds audio, 6 when the codec cannot
// be decoded. With VP_SAMPLE_MONO in `flags` the channels are averaged into one.
std::unique_ptr<Source> openFfmpeg(const Input &input, uint32_t flags, int32_t *error);

}  // namespace velmor::platform::ext

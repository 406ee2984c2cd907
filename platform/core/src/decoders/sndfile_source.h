// WAV (PCM, float, IMA/MS ADPCM, A-law, u-law), AIFF and FLAC through libsndfile.
#pragma once

#include <memory>

#include "byte_source.h"
#include "container_sniffer.h"

namespace velmor::platform {

// `container` is what the sniffer saw (RiffWave, Aiff or Flac); libsndfile must agree.
std::unique_ptr<Source> openSndfile(std::unique_ptr<ByteSource> bytes, Container container, int32_t *error);

}  // namespace velmor::platform

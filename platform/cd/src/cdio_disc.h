// Discs read through a libcdio handle: system drives and toc images.
#pragma once

#include <memory>

#include "disc.h"

typedef struct _CdIo CdIo_t;

namespace velmor::platform::cd {

// Straight reads, or overlapped and verified reads that ride out scratches (system drives).
enum class SectorReading { Direct, ErrorCorrecting };

// Takes ownership of `cdio` in every case. Null when the medium has no usable table of
// contents (no tracks, addresses out of order).
std::shared_ptr<Disc> openCdioDisc(CdIo_t *cdio, SectorReading reading);

}  // namespace velmor::platform::cd

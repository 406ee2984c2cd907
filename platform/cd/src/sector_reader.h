// Reading audio sectors from a libcdio handle: straight reads (toc images), or error-correcting
// (overlapped, verified) reads for system drives.
#pragma once

#include <cstdint>
#include <memory>

typedef struct _CdIo CdIo_t;

namespace velmor::platform::cd {

// Not thread-safe: the owning Disc serialises calls.
class SectorReader {
public:
    virtual ~SectorReader() = default;
    // Reads `count` sectors from logical sector `first` as host-order 16-bit samples.
    virtual bool read(int32_t first, uint32_t count, int16_t *out) = 0;
};

// Both borrow `cdio`, which must outlive them.
std::unique_ptr<SectorReader> makeDirectReader(CdIo_t *cdio);
// Falls back to straight reads when the drive cannot be set up for error correction.
std::unique_ptr<SectorReader> makeErrorCorrectingReader(CdIo_t *cdio);

}  // namespace velmor::platform::cd

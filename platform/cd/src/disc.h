// A disc in a drive (or an image standing for one): its table of contents, identification
// texts and audio sectors, over one libcdio handle.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "toc.h"

typedef struct _CdIo CdIo_t;

namespace velmor::platform::cd {

class SectorReader;

// Thread contract: every member may be called from any thread. The table of contents is fixed
// at open; everything that touches the libcdio handle runs under `mutex_`. A disc lives as
// long as its drive or any stream reading it holds it; when it leaves the drive it is marked
// removed and later reads fail.
class Disc {
public:
    enum class Reading { Direct, ErrorCorrecting };

    // Takes ownership of `cdio` in every case. Null when the medium has no usable table of
    // contents (no tracks, addresses out of order).
    static std::shared_ptr<Disc> open(CdIo_t *cdio, Reading reading);
    ~Disc();
    Disc(const Disc &) = delete;
    Disc &operator=(const Disc &) = delete;

    const TableOfContents &toc() const { return toc_; }

    // The media catalogue number (UPC/EAN), empty when the disc has none.
    std::string catalogueNumber();
    // CD-TEXT as "KEY=value" texts, each ended by a NUL; disc texts carry plain keys (TITLE),
    // track texts the track's position from 1 (TITLE1). Empty when the disc has none.
    std::string cdText();

    // Reads `count` audio sectors from logical sector `first` as host-order 16-bit stereo
    // samples (kSectorBytes / 2 per sector). False on a read error, a range outside the disc
    // or a removed disc.
    bool readAudio(int32_t first, uint32_t count, int16_t *out);

    void markRemoved() { removed_.store(true, std::memory_order_release); }
    bool removed() const { return removed_.load(std::memory_order_acquire); }

private:
    Disc(CdIo_t *cdio, TableOfContents toc);

    std::mutex mutex_;
    CdIo_t *cdio_;                          // guarded by mutex_
    std::unique_ptr<SectorReader> reader_;  // guarded by mutex_
    const TableOfContents toc_;
    std::atomic<bool> removed_{false};
};

}  // namespace velmor::platform::cd

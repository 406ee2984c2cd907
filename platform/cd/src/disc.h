// A disc in a drive (or an image standing for one): its table of contents, identification
// texts and audio sectors.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "cd_text.h"
#include "toc.h"

namespace velmor::platform::cd {

// Where a disc's sectors and texts come from: a libcdio handle, or the files of a cue sheet.
// Only called under the owning Disc's lock.
class DiscMedium {
public:
    virtual ~DiscMedium() = default;
    // The media catalogue number (UPC/EAN), empty when there is none.
    virtual std::string catalogueNumber() = 0;
    virtual CdTexts cdTexts() = 0;
    // Reads `count` sectors from logical sector `first` as host-order 16-bit stereo samples.
    virtual bool readAudio(int32_t first, uint32_t count, int16_t *out) = 0;
};

// Thread contract: every member may be called from any thread. The table of contents is fixed
// at construction; the medium is used under `mutex_`. A disc lives as long as its drive or any
// stream reading it holds it; when it leaves the drive it is marked removed and reads fail.
class Disc {
public:
    Disc(TableOfContents toc, std::unique_ptr<DiscMedium> medium);
    Disc(const Disc &) = delete;
    Disc &operator=(const Disc &) = delete;

    const TableOfContents &toc() const { return toc_; }

    std::string catalogueNumber();
    // CD-TEXT formatted as in cd_text.h; empty when the disc has none.
    std::string cdText();

    // Reads `count` audio sectors from logical sector `first` as host-order 16-bit stereo
    // samples (kSectorBytes / 2 per sector). False on a read error, a range outside the disc
    // or a removed disc.
    bool readAudio(int32_t first, uint32_t count, int16_t *out);

    void markRemoved() { removed_.store(true, std::memory_order_release); }
    bool removed() const { return removed_.load(std::memory_order_acquire); }

private:
    const TableOfContents toc_;
    std::mutex mutex_;
    std::unique_ptr<DiscMedium> medium_;  // guarded by mutex_
    std::atomic<bool> removed_{false};
};

}  // namespace velmor::platform::cd

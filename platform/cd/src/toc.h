// The table of contents of a disc, as the library and its identification need it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmor::platform::cd {

constexpr uint32_t kSectorBytes = 2352;     // one sector of CD audio: 588 stereo 16-bit frames
constexpr uint32_t kSectorFrames = 588;
constexpr int32_t kLeadInSectors = 150;     // the 2-second offset between logical and absolute addresses
constexpr int32_t kSectorsPerSecond = 75;

struct TocTrack {
    int32_t startSector = 0;  // logical sector (absolute address minus the 150-sector lead-in)
    uint32_t sectors = 0;     // up to the next track or the lead-out
    bool audio = true;
};

struct TableOfContents {
    std::vector<TocTrack> tracks;  // in disc order; index 0 is the first track
    int32_t leadOutSector = 0;     // logical sector of the lead-out
};

// The 32-bit disc identifier of the CDDB scheme, from absolute track offsets in sectors.
uint32_t cddbDiscId(const TableOfContents &toc);
// "discid ntracks offset1 ... offsetN seconds": the identifier as 8 lower-case hex digits, the
// track count, each track's absolute offset in sectors and the lead-out's absolute second.
std::string cddbQueryText(const TableOfContents &toc);

}  // namespace velmor::platform::cd

/*
 * Computes the CDDB disc identifier and query text from a table of contents. Logical sectors
 * become absolute by adding the 150-sector lead-in, and seconds are absolute sectors divided by
 * 75, truncated.
 */
#include "toc.h"

#include <cstdio>

namespace velmor::platform::cd {

namespace {

int32_t absoluteSector(int32_t logicalSector) { return logicalSector + kLeadInSectors; }

// Sum of decimal digits: 182 gives 1+8+2 = 11, and 0 gives 0.
uint32_t digitSum(uint32_t value) {
    uint32_t sum = 0;
    for (; value > 0; value /= 10) sum += value % 10;
    return sum;
}

}  // namespace

uint32_t cddbDiscId(const TableOfContents &toc) {
    // An empty toc gives 0 before tracks.front() would be read.
    if (toc.tracks.empty()) return 0;
    uint32_t checksum = 0;
    for (const TocTrack &track : toc.tracks)
        checksum += digitSum(static_cast<uint32_t>(absoluteSector(track.startSector) / kSectorsPerSecond));
    const int32_t firstSecond = absoluteSector(toc.tracks.front().startSector) / kSectorsPerSecond;
    const int32_t leadOutSecond = absoluteSector(toc.leadOutSector) / kSectorsPerSecond;
    const auto playingSeconds = static_cast<uint32_t>(leadOutSecond - firstSecond);
    // One track at logical 0 (absolute 150, second 2, digit sum 2) with lead-out at logical 14850
    // (absolute 15000, second 200) plays 198 = 0xc6 seconds, giving 0x0200c601.
    return ((checksum % 0xff) << 24) | ((playingSeconds & 0xffff) << 8) |
           (static_cast<uint32_t>(toc.tracks.size()) & 0xff);
}

std::string cddbQueryText(const TableOfContents &toc) {
    char number[16];
    std::snprintf(number, sizeof number, "%08x", cddbDiscId(toc));
    std::string text = number;
    text += ' ' + std::to_string(toc.tracks.size());
    for (const TocTrack &track : toc.tracks) text += ' ' + std::to_string(absoluteSector(track.startSector));
    // Unlike the track offsets, which are in sectors, the lead-out is given in whole seconds.
    text += ' ' + std::to_string(absoluteSector(toc.leadOutSector) / kSectorsPerSecond);
    return text;
}

}  // namespace velmor::platform::cd

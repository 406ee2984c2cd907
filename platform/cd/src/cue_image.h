// Cue/bin images as discs: the cue sheet laid out as a disc, audio read from its files.
#pragma once

#include <filesystem>
#include <memory>

#include "cue_sheet.h"
#include "disc.h"

namespace velmor::platform::cd {

// A stretch of the disc: `sectors` sectors from `firstSector`, stored in a file from
// `fileByte` on, or silence (a gap not stored in any file) when `file` is -1.
struct DiscSegment {
    int32_t firstSector = 0;
    uint32_t sectors = 0;
    int32_t file = -1;
    uint64_t fileByte = 0;
    uint32_t sectorBytes = 2352;
};

struct DiscLayout {
    TableOfContents toc;
    std::vector<DiscSegment> segments;  // in disc order, without holes
};

// Where each file's sample data lies: its first byte and byte count.
struct FileExtent {
    uint64_t offset = 0;
    uint64_t bytes = 0;
};

// Lays the sheet's tracks out on a disc, given the extent of each of its files. Nullopt when
// the indexes do not fit the files: indexes going back, a track starting beyond its file's data,
// a track of no sectors.
std::optional<DiscLayout> layOutDisc(const CueSheet &sheet, const std::vector<FileExtent> &files);

// Opens a cue image; the files it names are found relative to the cue's folder. Null when the
// sheet is malformed, a file is missing or unreadable, or a WAVE file is not 16-bit stereo PCM
// at 44.1 kHz.
std::shared_ptr<Disc> openCueImage(const std::filesystem::path &cue);

}  // namespace velmor::platform::cd

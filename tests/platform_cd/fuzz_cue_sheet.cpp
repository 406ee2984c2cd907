// Fuzzes the cue sheet parser and the disc layout: any text, no crash; a layout never puts a
// track outside the disc.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cue_image.h"
#include "cue_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace velmor::platform::cd;
    const std::optional<CueSheet> sheet = parseCueSheet(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!sheet) return 0;
    const std::vector<FileExtent> files(sheet->files.size(), FileExtent{0, 2352 * 200});
    const std::optional<DiscLayout> layout = layOutDisc(*sheet, files);
    if (!layout) return 0;
    for (const TocTrack &track : layout->toc.tracks)
        if (track.sectors == 0 || track.startSector + static_cast<int64_t>(track.sectors) > layout->toc.leadOutSector)
            std::abort();
    return 0;
}

// Disc identification by the CDDB scheme, checked against tables of contents worked by hand from
// the scheme's definition:
//   checksum = sum over tracks of the digit sum of (absolute start sector / 75)
//   id       = (checksum mod 255) << 24 | (lead-out second - first track second) << 8 | tracks
//   query    = "id tracks offset... lead-out-second", offsets in absolute sectors (logical + 150).
#include <gtest/gtest.h>

#include "toc.h"

namespace velmor::platform::cd {
namespace {

// Builds a table of contents from absolute start offsets (as CDDB lists them) and the lead-out.
TableOfContents tocFromOffsets(const std::vector<int32_t> &offsets, int32_t leadOutOffset) {
    TableOfContents toc;
    for (int32_t offset : offsets) toc.tracks.push_back({offset - kLeadInSectors, 0, true});
    toc.leadOutSector = leadOutOffset - kLeadInSectors;
    return toc;
}

struct WorkedExample {
    const char *name;
    std::vector<int32_t> offsets;
    int32_t leadOut;
    const char *query;
};

const WorkedExample kExamples[] = {
    // Seconds 2, 334, 702: digit sums 2 + 10 + 9 = 21 = 0x15; length 934 - 2 = 932 = 0x3a4.
    {"three_tracks", {150, 25050, 52650}, 70050, "1503a403 3 150 25050 52650 934"},
    // Seconds 2, 99, 199 ... 1399: digit sums 2+18+19+20+21+22+23+24+25+26+27+19+20+21+22 = 309,
    // and 309 mod 255 = 54 = 0x36 (mod 256 would give 0x35); length 1500 - 2 = 1498 = 0x5da.
    {"checksum_wraps_at_255",
     {150, 7425, 14925, 22425, 29925, 37425, 44925, 52425, 59925, 67425, 74925, 82425, 89925, 97425, 104925},
     112500,
     "3605da0f 15 150 7425 14925 22425 29925 37425 44925 52425 59925 67425 74925 82425 89925 97425 104925 1500"},
    // One track that starts late (second 32 after a hidden pre-gap): length counts from it,
    // 400 - 32 = 368 = 0x170, digit sum 3 + 2 = 5.
    {"late_first_track", {2400}, 30000, "05017001 1 2400 400"},
};

void PrintTo(const WorkedExample &example, std::ostream *out) { *out << example.name; }

class CddbTest : public testing::TestWithParam<WorkedExample> {};

TEST_P(CddbTest, IdAndQueryMatchTheWorkedExample) {
    const WorkedExample &example = GetParam();
    const TableOfContents toc = tocFromOffsets(example.offsets, example.leadOut);
    const std::string query = cddbQueryText(toc);
    EXPECT_EQ(query, example.query);
    EXPECT_EQ(cddbDiscId(toc), std::stoul(std::string(example.query).substr(0, 8), nullptr, 16));
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, CddbTest, testing::ValuesIn(kExamples),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmor::platform::cd

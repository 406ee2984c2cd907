// Cue sheet parsing: what is read from a sheet, and the sheets that are refused.
#include <gtest/gtest.h>

#include "cue_sheet.h"

namespace velmor::platform::cd {
namespace {

// The sheet mixes several cases: a UTF-8 byte order mark, CRLF line ends, a lower-case keyword, a
// REM line, and a quoted file name with a backslash and spaces. It also has an unquoted file name
// with a lower-case type, both gap kinds, and INDEX 00.
TEST(CueSheet, ReadsFilesTracksIndexesGapsAndTexts) {
    const std::string text =
        "\xEF\xBB\xBFREM GENRE Practice\r\n"
        "CATALOG 0123456789012\r\n"
        "performer \"Test Band\"\r\n"
        "TITLE \"Practice Tones\"\r\n"
        "FILE \"Disc One\\tones a.bin\" BINARY\r\n"
        "  TRACK 01 AUDIO\r\n"
        "    TITLE \"First\"\r\n"
        "    ISRC ABCDE1234567\r\n"
        "    FLAGS DCP\r\n"
        "    INDEX 01 00:00:00\r\n"
        "  TRACK 02 MODE1/2048\r\n"
        "    PREGAP 00:02:00\r\n"
        "    INDEX 00 01:02:03\r\n"
        "    INDEX 01 01:04:05\r\n"
        "    POSTGAP 00:00:10\r\n"
        "FILE b.wav wave\r\n"
        "  TRACK 03 AUDIO\r\n"
        "    INDEX 01 00:00:00\r\n";
    const std::optional<CueSheet> sheet = parseCueSheet(text);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->catalogue, "0123456789012");
    // Disc texts are keyed by the upper-case keyword, so "performer" is stored as PERFORMER. The
    // REM GENRE line and CATALOG do not show up in texts.
    EXPECT_EQ(sheet->texts, (std::map<std::string, std::string>{{"PERFORMER", "Test Band"}, {"TITLE", "Practice Tones"}}));
    ASSERT_EQ(sheet->files.size(), 2u);
    // The backslash in the quoted name comes back as '/', and the space inside the quotes is kept.
    EXPECT_EQ(sheet->files[0].name, "Disc One/tones a.bin");
    EXPECT_EQ(sheet->files[0].kind, CueFileKind::Binary);
    EXPECT_EQ(sheet->files[1].name, "b.wav");
    EXPECT_EQ(sheet->files[1].kind, CueFileKind::Wave);

    ASSERT_EQ(sheet->tracks.size(), 3u);
    const CueTrack &first = sheet->tracks[0];
    EXPECT_EQ(first.number, 1);
    EXPECT_TRUE(first.audio);
    // ISRC is stored beside TITLE in the track texts, while FLAGS adds no entry.
    EXPECT_EQ(first.texts, (std::map<std::string, std::string>{{"ISRC", "ABCDE1234567"}, {"TITLE", "First"}}));

    const CueTrack &second = sheet->tracks[1];
    EXPECT_FALSE(second.audio);
    EXPECT_EQ(second.sectorBytes, 2048u);
    // Times convert as (minutes × 60 + seconds) × 75 + frames. PREGAP 00:02:00 is 150 sectors,
    // INDEX 00 01:02:03 is 4653, INDEX 01 01:04:05 is 4805, and POSTGAP 00:00:10 is 10.
    EXPECT_EQ(second.pregap, 150u);
    EXPECT_EQ(second.index0, (1 * 60 + 2) * 75 + 3);
    EXPECT_EQ(second.index1, (1u * 60 + 4) * 75 + 5);
    EXPECT_EQ(second.postgap, 10u);
    // A track's file is the position in files of the last FILE line before it, so track 3 refers
    // to b.wav.
    EXPECT_EQ(second.file, 0u);
    EXPECT_EQ(sheet->tracks[2].file, 1u);
}

// Track 2's INDEX 00 lies in 1.bin, but its INDEX 01 comes after the FILE line for 2.bin. The
// track is then counted as part of 2.bin, and the INDEX 00 that pointed into the earlier file
// comes back empty.
TEST(CueSheet, FileBetweenTheIndexesOfATrackMovesTheTrack) {
    const std::optional<CueSheet> sheet = parseCueSheet(
        "FILE \"1.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 00 00:10:00\n"
        "FILE \"2.bin\" BINARY\n  INDEX 01 00:00:00\n");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tracks[1].file, 1u);
    EXPECT_FALSE(sheet->tracks[1].index0);
    EXPECT_EQ(sheet->tracks[1].index1, 0u);
}

struct Refused {
    const char *name;
    const char *text;
};

// This lets gtest print a failing parameter by its case name instead of its raw bytes.
void PrintTo(const Refused &refused, std::ostream *out) { *out << refused.name; }

constexpr const char *kFile = "FILE \"t.bin\" BINARY\n";

// Each entry must make parseCueSheet return an empty optional. The cases cover sheets with no
// track, ordering faults, track numbers outside 1..99, unsupported modes and file types, and
// malformed or out-of-range times such as seconds 60 or frames 75. The number 4294967297 is 2^32 +
// 1, so it would read as 1 if cut to 32 bits.
const Refused kRefused[] = {
    {"empty", ""},
    {"only_a_file", "FILE \"t.bin\" BINARY\n"},
    {"track_before_file", "TRACK 01 AUDIO\n INDEX 01 00:00:00\n"},
    {"track_without_index_1", "FILE \"t.bin\" BINARY\nTRACK 01 AUDIO\n INDEX 00 00:00:00\n"},
    {"track_numbers_fall", "FILE \"t.bin\" BINARY\nTRACK 02 AUDIO\n INDEX 01 00:00:00\nTRACK 01 AUDIO\n INDEX 01 00:01:00\n"},
    {"track_zero", "FILE \"t.bin\" BINARY\nTRACK 00 AUDIO\n INDEX 01 00:00:00\n"},
    {"track_100", "FILE \"t.bin\" BINARY\nTRACK 100 AUDIO\n INDEX 01 00:00:00\n"},
    {"track_number_huge", "FILE \"t.bin\" BINARY\nTRACK 4294967297 AUDIO\n INDEX 01 00:00:00\n"},
    {"unknown_track_mode", "FILE \"t.bin\" BINARY\nTRACK 01 VIDEO\n INDEX 01 00:00:00\n"},
    {"compressed_file", "FILE \"t.mp3\" MP3\nTRACK 01 AUDIO\n INDEX 01 00:00:00\n"},
    {"file_without_type", "FILE \"t.bin\"\nTRACK 01 AUDIO\n INDEX 01 00:00:00\n"},
    {"empty_file_name", "FILE \"\" BINARY\nTRACK 01 AUDIO\n INDEX 01 00:00:00\n"},
    {"index_outside_track", "FILE \"t.bin\" BINARY\n INDEX 01 00:00:00\n"},
    {"index_without_time", "FILE \"t.bin\" BINARY\nTRACK 01 AUDIO\n INDEX 01\n"},
    {"seconds_60", "FILE \"t.bin\" BINARY\nTRACK 01 AUDIO\n INDEX 01 00:60:00\n"},
    {"frames_75", "FILE \"t.bin\" BINARY\nTRACK 01 AUDIO\n INDEX 01 00:00:75\n"},
    {"time_of_letters", "FILE \"t.bin\" BINARY\nTRACK 01 AUDIO\n INDEX 01 xx:yy:zz\n"},
    {"time_of_two_parts", "FILE \"t.bin\" BINARY\nTRACK 01 AUDIO\n INDEX 01 00:00\n"},
    {"minutes_too_long", "FILE \"t.bin\" BINARY\nTRACK 01 AUDIO\n INDEX 01 99999:00:00\n"},
    {"pregap_outside_track", "FILE \"t.bin\" BINARY\nPREGAP 00:02:00\nTRACK 01 AUDIO\n INDEX 01 00:00:00\n"},
    {"unterminated_quote", "FILE \"t.bin BINARY\nTRACK 01 AUDIO\n INDEX 01 00:00:00\n"},
    {"title_without_text", "TITLE\nFILE \"t.bin\" BINARY\nTRACK 01 AUDIO\n INDEX 01 00:00:00\n"},
};

class RefusedCueSheet : public testing::TestWithParam<Refused> {};

TEST_P(RefusedCueSheet, IsMalformed) { EXPECT_FALSE(parseCueSheet(GetParam().text)); }

// The name generator turns each table name into the test name, so names must stay valid
// identifiers, made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RefusedCueSheet, testing::ValuesIn(kRefused),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CueSheet, BinaryNoiseIsRefusedWithoutHarm) {
    std::string noise;
    // Because the multiplier is odd, every run of 256 values of i yields each byte value once.
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919) & 0xff);
    EXPECT_FALSE(parseCueSheet(noise));
    // After the noise, a minimal sheet with unindented lines is still accepted, which also shows
    // that indentation is not required.
    EXPECT_TRUE(parseCueSheet(std::string(kFile) + "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
}

}  // namespace
}  // namespace velmor::platform::cd

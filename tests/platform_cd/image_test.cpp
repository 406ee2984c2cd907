// Images as discs: table of contents, catalogue number and CD-TEXT read from a cue/bin image,
// and images that cannot stand for a disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "cd_image.h"
#include "fixtures.h"
#include "virtual_drive.h"

namespace velmor::platform::cd {
namespace {

using test::ImageDisc;
using test::TempDir;

// The three tracks last 75, 40 and 30 sectors. The third title is empty, so that track gets no
// TITLE3 text entry.
ImageDisc albumWithText() {
    ImageDisc disc;
    disc.catalogue = "0123456789012";
    disc.title = "Practice Tones";
    disc.performer = "Test Band";
    disc.tracks = {test::tone(440, 75, "First"), test::tone(660, 40, "Second"), test::tone(880, 30, "")};
    return disc;
}

TEST(CdImage, TableOfContentsFollowsTheCue) {
    TempDir dir;
    auto disc = openImage(test::writeCueImage(dir.path(), "album", albumWithText()));
    ASSERT_TRUE(disc);
    const TableOfContents &toc = disc->toc();
    ASSERT_EQ(toc.tracks.size(), 3u);
    // Start sectors are running sums of the track lengths: 0, 75 and 75 + 40 = 115. The lead-out
    // is 115 + 30 = 145.
    EXPECT_EQ(toc.tracks[0].startSector, 0);
    EXPECT_EQ(toc.tracks[1].startSector, 75);
    EXPECT_EQ(toc.tracks[2].startSector, 115);
    EXPECT_EQ(toc.tracks[0].sectors, 75u);
    EXPECT_EQ(toc.tracks[1].sectors, 40u);
    EXPECT_EQ(toc.tracks[2].sectors, 30u);
    EXPECT_EQ(toc.leadOutSector, 145);
    for (const TocTrack &track : toc.tracks) EXPECT_TRUE(track.audio);
}

TEST(CdImage, CatalogueNumberAndCdText) {
    TempDir dir;
    auto disc = openImage(test::writeCueImage(dir.path(), "album", albumWithText()));
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->catalogueNumber(), "0123456789012");
    using namespace std::string_literals;
    // cdText is a run of KEY=value entries, each ended by a NUL. Disc texts come first, then track
    // titles numbered by track. The s suffix keeps the embedded NULs inside the expected string.
    EXPECT_EQ(disc->cdText(),
              "TITLE=Practice Tones\0PERFORMER=Test Band\0TITLE1=First\0TITLE2=Second\0"s);
}

TEST(CdImage, NoCatalogueNoTextGiveEmptyTexts) {
    TempDir dir;
    ImageDisc plain;
    plain.tracks = {test::tone(440, 20)};
    auto disc = openImage(test::writeCueImage(dir.path(), "plain", plain));
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->catalogueNumber(), "");
    EXPECT_EQ(disc->cdText(), "");
}

TEST(CdImage, DataTrackIsMarked) {
    TempDir dir;
    ImageDisc mixed;
    mixed.tracks = {test::tone(440, 20), test::dataTrack(20)};
    auto disc = openImage(test::writeCueImage(dir.path(), "mixed", mixed));
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->toc().tracks.size(), 2u);
    EXPECT_TRUE(disc->toc().tracks[0].audio);
    EXPECT_FALSE(disc->toc().tracks[1].audio);
}

// The cue is written only to produce album.bin. The toc file then describes the same bin as one
// 30-sector FILE span from 0 and one 20-sector AUDIOFILE span from 00:00:30. The commented-out
// FILE line must not be read as an entry.
TEST(CdImage, TocImageReadsLikeTheCue) {
    TempDir dir;
    ImageDisc disc;
    disc.tracks = {test::tone(440, 30), test::tone(660, 20)};
    test::writeCueImage(dir.path(), "album", disc);
    // The data file is named relative to the toc, whatever the working directory is.
    std::ofstream(dir / "album.toc") << "CD_DA\n"
                                        "// FILE \"elsewhere.bin\" is only a comment\n"
                                        "TRACK AUDIO\nFILE \"album.bin\" 0 00:00:30\n"
                                        "TRACK AUDIO\nAUDIOFILE \"album.bin\" 00:00:30 00:00:20\n";
    auto opened = openImage(dir / "album.toc");
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->toc().tracks.size(), 2u);
    EXPECT_EQ(opened->toc().tracks[1].startSector, 30);
    EXPECT_EQ(opened->toc().leadOutSector, 50);
    // One sector of 2352 bytes holds 1176 int16_t samples.
    std::vector<int16_t> sector(2352 / 2);
    // Disc sector 30 is the first sector of track 2, so it must equal the first 1176 samples of
    // the 660 Hz tone.
    ASSERT_TRUE(opened->readAudio(30, 1, sector.data()));
    const std::vector<int16_t> second = test::trackSamples(disc.tracks[1]);
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), second.begin()));
}

struct BadImage {
    const char *name;
    const char *cue;  // null: no file at all
    bool writeBin;
};

// Every case has a 20-sector t.bin unless writeBin is false. In index_beyond_data, 59:59:74 lies
// far past that bin. In track_at_the_end_of_its_file, INDEX 01 00:00:20 is sector 20, the bin's
// end, which leaves track 2 no sectors. In wave_file_that_is_raw, the silence has no RIFF header.
const BadImage kBadImages[] = {
    {"missing_file", nullptr, true},
    {"empty_file", "", true},
    {"garbage_text", "this is not a cue sheet\n\x01\x02\xff\n", true},
    {"no_tracks", "FILE \"t.bin\" BINARY\n", true},
    {"missing_bin", "FILE \"absent.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", false},
    {"track_without_index", "FILE \"t.bin\" BINARY\n TRACK 01 AUDIO\n", true},
    {"index_beyond_data", "FILE \"t.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                          " TRACK 02 AUDIO\n  INDEX 01 59:59:74\n", true},
    {"indexes_out_of_order", "FILE \"t.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:20\n"
                             " TRACK 02 AUDIO\n  INDEX 01 00:00:00\n", true},
    {"bad_time", "FILE \"t.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 xx:yy:zz\n", true},
    {"unterminated_quote", "FILE \"t.bin BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", true},
    {"track_number_huge", "FILE \"t.bin\" BINARY\n TRACK 4294967297 AUDIO\n  INDEX 01 00:00:00\n", true},
    {"track_at_the_end_of_its_file", "FILE \"t.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                                     " TRACK 02 AUDIO\n  INDEX 01 00:00:20\n", true},
    {"wave_file_that_is_raw", "FILE \"t.bin\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", true},
};

void PrintTo(const BadImage &bad, std::ostream *out) { *out << bad.name; }

class BadImageTest : public testing::TestWithParam<BadImage> {};

TEST_P(BadImageTest, IsNoDisc) {
    const BadImage &bad = GetParam();
    TempDir dir;
    if (bad.writeBin) {
        // 20 sectors × 2352 bytes gives 47040 zero bytes.
        const std::vector<uint8_t> silence(2352 * 20, 0);
        test::writeBytes(dir / "t.bin", silence);
    }
    // For missing_file no cue is written, so openImage is given a path that does not exist.
    if (bad.cue != nullptr) std::ofstream(dir / "t.cue") << bad.cue;
    EXPECT_FALSE(openImage(dir / "t.cue"));
}

INSTANTIATE_TEST_SUITE_P(Table, BadImageTest, testing::ValuesIn(kBadImages),
                         [](const auto &info) { return std::string(info.param.name); });

// Reads `sectors` sectors from `first` as samples.
std::vector<int16_t> readSectors(Disc &disc, int32_t first, uint32_t sectors) {
    std::vector<int16_t> samples(static_cast<size_t>(sectors) * 2352 / 2);
    // EXPECT is used instead of ASSERT, so a failed read still returns the buffer for the caller
    // to compare.
    EXPECT_TRUE(disc.readAudio(first, sectors, samples.data()));
    return samples;
}

// Each INDEX 01 00:00:00 is relative to its own file. The second track therefore starts at disc
// sector 30, after the 30 sectors of the first file. The two names use different separators, and
// both contain spaces.
TEST(CdImage, OneFilePerTrackWithNamesOfTheirOwn) {
    TempDir dir;
    const auto first = test::tone(440, 30), second = test::tone(660, 20);
    std::filesystem::create_directory(dir / "data");
    test::writeRawSamples(dir / "data" / "01 first.bin", test::trackSamples(first));
    test::writeRawSamples(dir / "data" / "02 second.bin", test::trackSamples(second));
    std::ofstream(dir / "disc.cue") << "FILE \"data\\01 first.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                                       "FILE \"data/02 second.bin\" BINARY\n TRACK 02 AUDIO\n  INDEX 01 00:00:00\n";
    auto disc = openImage(dir / "disc.cue");
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->toc().tracks.size(), 2u);
    EXPECT_EQ(disc->toc().tracks[1].startSector, 30);
    EXPECT_EQ(disc->toc().leadOutSector, 50);
    EXPECT_EQ(readSectors(*disc, 0, 30), test::trackSamples(first));
    EXPECT_EQ(readSectors(*disc, 30, 20), test::trackSamples(second));
}

TEST(CdImage, WaveAndBigEndianFiles) {
    TempDir dir;
    const auto first = test::tone(440, 30), second = test::tone(660, 20);
    // The WAVE writer puts a LIST chunk before the data, which the reader has to step over.
    // MOTOROLA marks the second file as big-endian, which matches writeRawSamples with bigEndian
    // true.
    test::writeWaveSamples(dir / "1.wav", test::trackSamples(first));
    test::writeRawSamples(dir / "2.raw", test::trackSamples(second), true);
    std::ofstream(dir / "disc.cue") << "FILE \"1.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                                       "FILE \"2.raw\" MOTOROLA\n TRACK 02 AUDIO\n  INDEX 01 00:00:00\n";
    auto disc = openImage(dir / "disc.cue");
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->toc().leadOutSector, 50);
    EXPECT_EQ(readSectors(*disc, 0, 30), test::trackSamples(first));
    EXPECT_EQ(readSectors(*disc, 30, 20), test::trackSamples(second));
}

// One file: A (75 sectors), a gap G stored in the file (20), B (40), then C (30) after a
// 10-sector pre-gap that no file stores. The stored gap ends track 1; the silent one ends track 2.
TEST(CdImage, StoredAndSilentGaps) {
    // Positions in the file are A 0–74, G 75–94, B 95–134 and C 135–164, where 00:01:60 is 75 + 60
    // = 135. Track 2's INDEX 00 at 75 leaves G to track 1, giving 95 sectors. Track 2 then gets B
    // plus C's 10 silent pre-gap sectors, giving 50. Every disc sector from 145 on is 10 past its
    // place in the file, and the lead-out is 145 + 30 = 175.
    TempDir dir;
    const auto a = test::tone(440, 75), g = test::tone(550, 20), b = test::tone(660, 40), c = test::tone(880, 30);
    std::vector<int16_t> all;
    for (const auto &part : {a, g, b, c}) {
        const std::vector<int16_t> samples = test::trackSamples(part);
        all.insert(all.end(), samples.begin(), samples.end());
    }
    test::writeRawSamples(dir / "g.bin", all);
    std::ofstream(dir / "g.cue") << "FILE \"g.bin\" BINARY\n"
                                    " TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                                    " TRACK 02 AUDIO\n  INDEX 00 00:01:00\n  INDEX 01 00:01:20\n"
                                    " TRACK 03 AUDIO\n  PREGAP 00:00:10\n  INDEX 01 00:01:60\n";
    auto disc = openImage(dir / "g.cue");
    ASSERT_TRUE(disc);
    const TableOfContents &toc = disc->toc();
    ASSERT_EQ(toc.tracks.size(), 3u);
    EXPECT_EQ(toc.tracks[0].startSector, 0);
    EXPECT_EQ(toc.tracks[0].sectors, 95u);
    EXPECT_EQ(toc.tracks[1].startSector, 95);
    EXPECT_EQ(toc.tracks[1].sectors, 50u);
    EXPECT_EQ(toc.tracks[2].startSector, 145);
    EXPECT_EQ(toc.tracks[2].sectors, 30u);
    EXPECT_EQ(toc.leadOutSector, 175);

    // The stored gap stays readable at disc sectors 75–94, where it comes straight from the file.
    EXPECT_EQ(readSectors(*disc, 75, 20), test::trackSamples(g));
    EXPECT_EQ(readSectors(*disc, 95, 40), test::trackSamples(b));
    // Disc sectors 135–144 are the pre-gap that no file stores, so they read as zeros.
    EXPECT_EQ(readSectors(*disc, 135, 10), std::vector<int16_t>(10 * 2352 / 2, 0));
    // Disc sector 145 maps back to file sector 135, the start of C.
    EXPECT_EQ(readSectors(*disc, 145, 30), test::trackSamples(c));
    std::vector<int16_t> across(2 * 2352 / 2);
    // Sector 134 is the last sector of B, and 135 is the first silent sector.
    EXPECT_TRUE(disc->readAudio(134, 2, across.data()));  // a read may cross from data into a gap
    std::vector<int16_t> beyond(2352 / 2);
    // Sector 175 is the lead-out, one past the last track, so the read fails.
    EXPECT_FALSE(disc->readAudio(175, 1, beyond.data()));
}

TEST(CdImage, FolderIsNoImage) {
    TempDir dir;
    // A directory passed as the image path must give no disc.
    EXPECT_FALSE(openImage(dir.path()));
}

}  // namespace
}  // namespace velmor::platform::cd

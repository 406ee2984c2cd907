// CD drives through the engine's exports over image drives read as fast as the files allow:
// listing and lookup codes, the tray and status, identification, tracks and track paths, whole
// short tracks loaded through memory, the strict track path form, and play lists of a disc.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cd_engine_fixture.h"
#include "fixtures.h"

namespace velmor::test {
namespace {

// Compact-disc audio runs at 75 sectors a second, so track lengths here are sector counts: 5 * 75
// = 375 sectors is 5 s and 40 sectors is 40 / 75 = 0.533 s.
constexpr int32_t kSectorsPerSecond = 75;

// Three tracks: 5 s, 0.53 s (under the 200000 bytes the loader waits for) and 10.99 s.
ImageDisc album() {
    ImageDisc disc;
    disc.catalogue = "0123456789012";
    disc.title = "Practice Tones";
    disc.performer = "Test Band";
    // 10 * 75 + 74 = 824 sectors, which is 10.99 s. The third track has no title, so the kind 0
    // identification lists titles for tracks 1 and 2 only. At 2352 bytes a sector, the 40-sector
    // track holds 94080 bytes.
    disc.tracks = {tone(440, 5 * kSectorsPerSecond, "First"), tone(660, 40, "Second"),
                   tone(880, 10 * kSectorsPerSecond + 74)};
    return disc;
}

// Seven short tracks without any text.
ImageDisc sevenTracks() {
    ImageDisc disc;
    // Twenty sectors each, tones 300 to 900 Hz, with no title, performer or catalogue. This lets
    // the second drive check the error for a disc without texts.
    for (int i = 0; i < 7; ++i) disc.tracks.push_back(tone(300 + 100 * i, 20));
    return disc;
}

// The order sets the fixture's drives: drives[0] is album.cue and drives[1] is seven.cue.
CdImageSet albumAndSeven() { return {{"album", "seven"}, {album(), sevenTracks()}}; }

// The CDDB query text of a disc written by writeCueImage (tracks back to back from sector 0),
// worked from the scheme's definition: offsets count the 150 sectors of the lead-in.
std::string cddbQuery(const ImageDisc &disc) {
    std::vector<int32_t> offsets;
    // Each offset starts 150 sectors later than the image's sector position. For album() the
    // offsets are 150, 525 and 565, and the end is 1389.
    int32_t sector = 150;
    for (const ImageTrack &track : disc.tracks) {
        offsets.push_back(sector);
        sector += static_cast<int32_t>(track.sectors);
    }
    // This truncates to whole seconds: 1389 / 75 gives 18.
    const int32_t leadOutSecond = sector / kSectorsPerSecond;
    uint32_t checksum = 0;
    for (int32_t offset : offsets)
        for (int32_t n = offset / kSectorsPerSecond; n > 0; n /= 10) checksum += static_cast<uint32_t>(n % 10);
    // Packs the digit sum mod 255 in the top byte, the playing seconds in the middle and the track
    // count in the low byte. For album() that is 16 << 24 | (18 - 2) << 8 | 3 = 0x10001003.
    const uint32_t id = (checksum % 255) << 24 | static_cast<uint32_t>(leadOutSecond - offsets[0] / kSectorsPerSecond) << 8 |
                        static_cast<uint32_t>(offsets.size());
    // Eight hex digits and the terminator fit in 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "%08x", id);
    // The query is the id, the track count, each offset and the lead-out second. For album() it is
    // "10001003 3 150 525 565 18".
    std::string query = std::string(text) + " " + std::to_string(offsets.size());
    for (int32_t offset : offsets) query += " " + std::to_string(offset);
    return query + " " + std::to_string(leadOutSecond);
}

// This empty subclass only groups the drive tests under their own name.
class CdDrives : public CdEngineTest {};

TEST_F(CdDrives, ListedWithDescriptionLetterAndDiscStatusAfterStartUp) {
    startEngine(albumAndSeven());
    ASSERT_GE(djGetCdDrivesCount(), 2);
    int32_t result = -1;
    EXPECT_STREQ(djGetCdDriveDesc(drives[0], &result), "Virtual CD drive (album.cue)");
    EXPECT_EQ(result, 0);
    for (int16_t drive = 0; drive < djGetCdDrivesCount(); ++drive) {
        // The letters follow the drive index from 'd' upward, system drives included: index 0 is
        // d, index 1 is e.
        const std::string letter(1, static_cast<char>('d' + drive));
        EXPECT_EQ(djGetCdDriveLetter(drive, &result), letter);
        EXPECT_EQ(result, 0);
    }
    for (int16_t drive : drives) {
        // Start-up reports each image drive's ready status exactly once.
        EXPECT_EQ(eventsFor(drive, DJ_EVENT_CD_STATUS), 1) << "one event 27 per drive after start-up";
        EXPECT_EQ(djGetCdStatus(drive), 2);
    }
}

TEST_F(CdDrives, UnknownDrivesGiveTheLookupCodeEverywhere) {
    startEngine(albumAndSeven());
    // These are the two indices just outside 0 to count - 1.
    for (const int16_t drive : {static_cast<int16_t>(-1), static_cast<int16_t>(djGetCdDrivesCount())}) {
        int32_t result = 0;
        EXPECT_STREQ(djGetCdDriveDesc(drive, &result), "");
        EXPECT_EQ(result, DJ_ERR_NO_CD_DRIVE);
        EXPECT_STREQ(djGetCdDriveLetter(drive, &result), "");
        EXPECT_EQ(result, DJ_ERR_NO_CD_DRIVE);
        EXPECT_STREQ(djGetCdIdentification(drive, 1, &result), "");
        EXPECT_EQ(result, DJ_ERR_NO_CD_DRIVE);
        EXPECT_STREQ(djGetCdTrackPathname(drive, 1, &result), "");
        EXPECT_EQ(result, DJ_ERR_NO_CD_DRIVE);
        EXPECT_EQ(djPerformActionOnCd(drive, 0), DJ_ERR_NO_CD_DRIVE);
        EXPECT_EQ(djGetCdStatus(drive), DJ_ERR_NO_CD_DRIVE);
        EXPECT_EQ(djGetCdNumTracks(drive), DJ_ERR_NO_CD_DRIVE);
        EXPECT_EQ(djGetCdTrackDuration(drive, 1), DJ_ERR_NO_CD_DRIVE);
        EXPECT_EQ(djLoadTrackFromCd(player, drive, 1), DJ_ERR_NO_CD_DRIVE);
        EXPECT_EQ(djPlayListLoadFromCd(player, drive), DJ_ERR_NO_CD_DRIVE);
    }
}

TEST_F(CdDrives, TracksDurationsAndPaths) {
    startEngine(albumAndSeven());
    const int16_t d = drives[0], e = drives[1];
    EXPECT_EQ(djGetCdNumTracks(d), 3);
    EXPECT_EQ(djGetCdNumTracks(e), 7);
    // Durations are whole seconds, truncated. The 40-sector track gives 0 and the 824-sector one
    // gives 10. Track numbers start at 1, so 0, 4 and -1 are unknown.
    const std::pair<int16_t, int32_t> durations[] = {{0, DJ_ERR_NO_CD_TRACK}, {1, 5}, {2, 0}, {3, 10},
                                                     {4, DJ_ERR_NO_CD_TRACK}, {-1, DJ_ERR_NO_CD_TRACK}};
    for (const auto &[track, seconds] : durations) EXPECT_EQ(djGetCdTrackDuration(d, track), seconds) << track;

    const std::string letterD = djGetCdDriveLetter(d, nullptr), letterE = djGetCdDriveLetter(e, nullptr);
    int32_t result = -1;
    // The path is the drive letter, a colon, a backslash and Track with a two-digit number.
    EXPECT_EQ(djGetCdTrackPathname(d, 3, &result), letterD + ":\\Track03.cda");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(djGetCdTrackPathname(e, 7, &result), letterE + ":\\Track07.cda");
    EXPECT_EQ(result, 0);
    for (const int16_t track : {0, 4}) {
        EXPECT_STREQ(djGetCdTrackPathname(d, track, &result), "");
        EXPECT_EQ(result, DJ_ERR_NO_CD_TRACK);
    }
}

TEST_F(CdDrives, IdentificationKinds) {
    startEngine(albumAndSeven());
    const int16_t d = drives[0];
    int32_t result = -1;
    const char *text = djGetCdIdentification(d, 0, &result);
    EXPECT_EQ(result, 0);
    std::vector<std::string> entries;
    // Kind 0 is a run of NUL-terminated entries ended by an empty one. Each step jumps past the
    // current entry's terminator.
    for (const char *entry = text; *entry != '\0'; entry += std::strlen(entry) + 1) entries.emplace_back(entry);
    EXPECT_EQ(entries, (std::vector<std::string>{"TITLE=Practice Tones", "PERFORMER=Test Band", "TITLE1=First",
                                                 "TITLE2=Second"}));

    const std::string query = cddbQuery(album());
    // Kind 1 is the query's leading eight hex digits, kind 2 is the whole query and kind 3 is the
    // catalogue number.
    EXPECT_EQ(djGetCdIdentification(d, 1, &result), query.substr(0, 8));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(djGetCdIdentification(d, 2, &result), query);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(djGetCdIdentification(d, 3, &result), "0123456789012");
    EXPECT_EQ(result, 0);
    for (const int16_t kind : {-1, 4}) {
        EXPECT_STREQ(djGetCdIdentification(d, kind, &result), "");
        EXPECT_EQ(result, DJ_ERR_CD_ID_KIND);
    }
    // A disc without texts or catalogue: a platform error, not success with an empty text.
    EXPECT_STREQ(djGetCdIdentification(drives[1], 0, &result), "");
    // The failure is negative and is not the kind error, which tells it apart from a bad kind.
    EXPECT_LT(result, 0);
    EXPECT_NE(result, DJ_ERR_CD_ID_KIND);
}

TEST_F(CdDrives, OpenTrayMeansNoDiscUntilClosed) {
    startEngine(albumAndSeven());
    const int16_t d = drives[0];
    // Only actions 0 (open) and 1 (close) are accepted.
    EXPECT_EQ(djPerformActionOnCd(d, 2), DJ_ERR_CD_ACTION);
    EXPECT_EQ(djPerformActionOnCd(d, -1), DJ_ERR_CD_ACTION);
    EXPECT_EQ(djPerformActionOnCd(d, 0), 0);
    // Status 0 is an open tray. The queries below can rely on it only after the status event has
    // arrived.
    ASSERT_TRUE(waitForStatus(d, 0));
    EXPECT_EQ(djPerformActionOnCd(d, 0), 0) << "opening an open tray still answers 0";
    int32_t result = 0;
    EXPECT_EQ(djGetCdNumTracks(d), DJ_ERR_NO_DISC);
    EXPECT_EQ(djGetCdTrackDuration(d, 1), DJ_ERR_NO_DISC);
    EXPECT_STREQ(djGetCdTrackPathname(d, 1, &result), "");
    EXPECT_EQ(result, DJ_ERR_NO_DISC);
    EXPECT_STREQ(djGetCdIdentification(d, 1, &result), "");
    EXPECT_EQ(result, DJ_ERR_NO_DISC);
    EXPECT_EQ(djLoadTrackFromCd(player, d, 1), DJ_ERR_NO_DISC);
    EXPECT_EQ(djGetCdNumTracks(drives[1]), 7) << "the other drive is untouched";

    // Closing reloads the disc, so the track count is read only once status 2 is back.
    EXPECT_EQ(djPerformActionOnCd(d, 1), 0);
    ASSERT_TRUE(waitForStatus(d, 2));
    EXPECT_EQ(djGetCdNumTracks(d), 3);
}

class CdTracks : public CdEngineTest {};

// A track shorter than the ready threshold loads once all of it is in memory, and the image
// holds the whole track: the rendering is its tone for its length.
TEST_F(CdTracks, ShortTrackLoadsOnceReadAndPlaysWhole) {
    startEngine(albumAndSeven());
    ASSERT_EQ(djLoadTrackFromCd(player, drives[0], 2), 0);
    EXPECT_EQ(djGetFileType(player), DJ_FILE_CD_AUDIO);
    // 40 sectors are 40 / 75 s = 533.3 ms, reported as 533.
    EXPECT_EQ(djGetSoundDuration(player), 533);  // 40 sectors
    ASSERT_TRUE(waitForEvent(player, DJ_EVENT_LOADER_DONE));
    // The drive returns to status 2 once its read has ended, and only then is playback started.
    ASSERT_TRUE(waitForStatus(drives[0], 2)) << "the drive is free again";
    ASSERT_EQ(djPlaySound(player, 0), 0);
    ASSERT_TRUE(waitForEvent(player, DJ_EVENT_SOUND_FINISHED));
    const Audio out = rendered();
    const std::vector<float> left = channel(out, 0);
    const int64_t first = firstAbove(left, 0.05f), last = lastAbove(left, 0.05f);
    ASSERT_GE(first, 0);
    // The audible span is measured between the first and last samples above 0.05 and must match
    // 0.533 s within 20 ms.
    EXPECT_NEAR(static_cast<double>(last - first) / out.rate, 0.533, 0.02);
    EXPECT_NEAR(frequency(std::vector<float>(left.begin() + first, left.begin() + last), out.rate), 660, 5);
}

TEST_F(CdTracks, LoadersAndPlayListsTakeTrackPathsInTheirOwnFormOnly) {
    startEngine(albumAndSeven());
    const std::string letter = djGetCdDriveLetter(drives[0], nullptr);
    std::string upper = letter;
    // The returned letter is lower case, so this shift gives its capital.
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    // Either case of the letter, either separator.
    EXPECT_EQ(djLoadSound(player, (upper + ":/Track02.cda").c_str()), 0);
    EXPECT_EQ(djGetFileType(player), DJ_FILE_CD_AUDIO);
    // After the letter, colon and separator, a name other than TrackNN.cda is still taken as a CD
    // track, by its number.
    EXPECT_EQ(djLoadSoundForMixing(player, (letter + ":\\anything02.wav").c_str()), 0);
    EXPECT_EQ(djGetFileType(player), DJ_FILE_CD_AUDIO);

    // A relative song name that starts with the drive's letter is a file of the sounds folder.
    djSetSoundsDir(player, (host.file("songs").string() + "/").c_str());
    const std::string song = letter + "rums02.wav";
    // Both CD loads above start copies. Waiting for their two loader-done events keeps the
    // baseline count from moving later.
    ASSERT_TRUE(waitForEvent(player, DJ_EVENT_LOADER_DONE, 2)) << "both copies have ended";
    const int events13 = eventsFor(player, DJ_EVENT_LOADER_DONE);
    // The name starts with the drive letter but has no colon, so it is looked up in the sounds
    // folder, which does not exist yet.
    EXPECT_EQ(djLoadSound(player, song.c_str()), DJ_ERR_FILE) << "missing file, not a CD track";
    std::filesystem::create_directory(host.file("songs"));
    ASSERT_TRUE(writeAudio(host.file("songs") / song, sine(220, 0.5), FileFormat::Wav16));
    EXPECT_EQ(djLoadSound(player, song.c_str()), 0);
    EXPECT_EQ(djGetFileType(player), DJ_FILE_WAVE);
    // An unchanged loader-done count shows that the WAVE load started no CD copy.
    EXPECT_EQ(eventsFor(player, DJ_EVENT_LOADER_DONE), events13) << "no CD copy was started";
}

TEST_F(CdTracks, PlayListOfADiscPlaysItsFirstTrack) {
    startEngine(albumAndSeven());
    const int16_t d = drives[0];
    ASSERT_EQ(djPlayListLoadFromCd(player, d), 0);
    ASSERT_EQ(djPlayListGetCount(player), 3);
    const std::string letter = djGetCdDriveLetter(d, nullptr);
    // Items take the same path form the drive reports for its tracks.
    EXPECT_STREQ(djPlayListGetItemString(player, 0, DJ_LIST_PATH, nullptr), (letter + ":\\Track01.cda").c_str());
    EXPECT_STREQ(djPlayListGetItemString(player, 2, DJ_LIST_PATH, nullptr), (letter + ":\\Track03.cda").c_str());
    ASSERT_EQ(djPlayListLoadFromCd(player, drives[1]), 0);
    // Loading the second disc appends its 7 tracks to the first disc's 3.
    EXPECT_EQ(djPlayListGetCount(player), 10) << "appended, nothing removed";

    ASSERT_EQ(djPlayListExecute(player, 1), 0);
    ASSERT_TRUE(waitForEvent(player, DJ_EVENT_PLAYING));
    EXPECT_EQ(djGetFileType(player), DJ_FILE_CD_AUDIO);
    // Waiting for the position to reach 1000 before rendering leaves enough of the tone in the
    // output.
    ASSERT_TRUE(waitUntil([&] { return djGetCurrentPos(player) >= 1000; }, std::chrono::seconds(10)));
    const Audio out = rendered();
    const std::vector<float> left = channel(out, 0);
    const int64_t first = firstAbove(left, 0.05f);
    ASSERT_GE(first, 0);
    // Half a second from the first audible sample must carry 440 Hz, the album's first track.
    EXPECT_NEAR(frequency(std::vector<float>(left.begin() + first, left.begin() + first + out.rate / 2), out.rate),
                440, 5);
}

}  // namespace
}  // namespace velmor::test

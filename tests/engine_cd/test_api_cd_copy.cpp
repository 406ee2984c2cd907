// Loading CD tracks while the copy into memory runs at a drive's speed (4 times real time): the
// track plays from the first second while the copy goes on, the drive reports itself in use,
// and a new load, a second copy or the tray ends or meets the copy safely.
#include <chrono>
#include <vector>

#include "cd_engine_fixture.h"
#include "fixtures.h"

namespace velmor::test {
namespace {

constexpr double kDriveSpeed = 4.0;

// One 60 s track of 660 Hz (a copy of 15 s at the drive's speed) and a short second disc.
CdImageSet longTrackAndShortDisc() {
    ImageDisc longDisc, shortDisc;
    longDisc.tracks = {tone(660, 60 * 75)};
    shortDisc.tracks = {tone(330, 150)};
    return {{"long", "short"}, {longDisc, shortDisc}};
}

class CdCopy : public CdEngineTest {
protected:
    void SetUp() override { startEngine(longTrackAndShortDisc(), kDriveSpeed); }
};

TEST_F(CdCopy, TrackPlaysFromTheFirstSecondWhileTheDriveIsInUse) {
    const int16_t drive = drives[0];
    ASSERT_EQ(djLoadTrackFromCd(player, drive, 1), 0);
    EXPECT_EQ(djGetFileType(player), DJ_FILE_CD_AUDIO);
    EXPECT_EQ(djGetSoundDuration(player), 60000);
    ASSERT_EQ(djPlaySound(player, 0), 0);

    ASSERT_TRUE(waitForStatus(drive, 3));
    EXPECT_EQ(djGetCdNumTracks(drive), DJ_ERR_NO_DISC);
    EXPECT_EQ(djGetCdTrackDuration(drive, 1), DJ_ERR_NO_DISC);
    EXPECT_EQ(djGetCdNumTracks(drives[1]), 1) << "only the drive being read is busy";
    EXPECT_EQ(eventsFor(player, DJ_EVENT_LOADER_DONE), 0) << "the copy goes on";

    // A second player cannot read the same drive meanwhile.
    const int16_t second = djAddPlayer(1);
    ASSERT_GE(second, 0);
    EXPECT_EQ(djLoadTrackFromCd(second, drive, 1), DJ_ERR_DRIVE_IN_USE);

    ASSERT_TRUE(waitUntil([&] { return djGetCurrentPos(player) >= 2500; }, std::chrono::seconds(15)));
    const Audio out = rendered();
    const std::vector<float> left = channel(out, 0);
    const int64_t first = firstAbove(left, 0.05f);
    ASSERT_GE(first, 0);
    // Every part of the first two seconds is the track's tone, none of it silence.
    for (int part = 0; part < 4; ++part) {
        const auto begin = left.begin() + first + part * out.rate / 2;
        const std::vector<float> piece(begin, begin + out.rate / 2);
        EXPECT_NEAR(frequency(piece, out.rate), 660, 5) << part;
        EXPECT_GT(rms(piece), 0.1) << part;
    }
}

TEST_F(CdCopy, NewLoadDuringTheCopyStopsItAndFreesTheDrive) {
    const int16_t drive = drives[0];
    ASSERT_EQ(djLoadTrackFromCd(player, drive, 1), 0);
    ASSERT_EQ(djPlaySound(player, 0), 0);
    ASSERT_TRUE(waitForStatus(drive, 3));

    const std::string song = host.file("song.wav").string();
    ASSERT_TRUE(writeAudio(song, sine(220, 1.0), FileFormat::Wav16));
    ASSERT_EQ(djLoadSound(player, song.c_str()), 0);
    EXPECT_EQ(eventsFor(player, DJ_EVENT_LOADER_DONE), 1) << "the reader ended before the load returned";
    EXPECT_EQ(djGetFileType(player), DJ_FILE_WAVE);
    ASSERT_TRUE(waitForStatus(drive, 2));
    EXPECT_EQ(djLoadTrackFromCd(player, drive, 1), 0) << "the drive can be read again";
}

TEST_F(CdCopy, LoadingAnotherTrackRestartsTheCopy) {
    ASSERT_EQ(djLoadTrackFromCdForMixing(player, drives[0], 1), 0);
    ASSERT_EQ(djLoadTrackFromCdForMixing(player, drives[1], 1), 0);
    EXPECT_GE(eventsFor(player, DJ_EVENT_LOADER_DONE), 1) << "the first copy ended before the second load returned";
    EXPECT_EQ(djGetSoundDuration(player), 2000);
    ASSERT_TRUE(waitForEvent(player, DJ_EVENT_LOADER_DONE, 2));
    EXPECT_EQ(djCloseSound(player), 0);
}

TEST_F(CdCopy, OpeningTheTrayEndsTheCopyAndPlaybackGoesOnSafely) {
    const int16_t drive = drives[0];
    ASSERT_EQ(djLoadTrackFromCd(player, drive, 1), 0);
    ASSERT_EQ(djPlaySound(player, 0), 0);
    ASSERT_TRUE(waitForStatus(drive, 3));
    EXPECT_EQ(djPerformActionOnCd(drive, 0), 0);
    ASSERT_TRUE(waitForEvent(player, DJ_EVENT_LOADER_DONE));
    ASSERT_TRUE(waitForStatus(drive, 0));
    EXPECT_EQ(djGetStatus(player), DJ_STATUS_PLAYING) << "what was copied still plays";
    EXPECT_EQ(djCloseSound(player), 0);
    EXPECT_EQ(djPerformActionOnCd(drive, 1), 0);
    ASSERT_TRUE(waitForStatus(drive, 2));
}

TEST_F(CdCopy, ClosingDuringTheCopyEndsIt) {
    ASSERT_EQ(djLoadTrackFromCd(player, drives[0], 1), 0);
    EXPECT_EQ(djCloseSound(player), 0);
    EXPECT_EQ(eventsFor(player, DJ_EVENT_LOADER_DONE), 1);
    EXPECT_EQ(djGetFileType(player), DJ_ERR_NO_SOUND);
}

TEST_F(CdCopy, ATrackCopiedToItsEndHasItsTempoMeasuredWhenLoadedForMixing) {
    djSetAutomaticBPM(0);  // only the finished copy may start a detection
    ASSERT_EQ(djLoadTrackFromCdForMixing(player, drives[1], 1), 0);
    ASSERT_TRUE(waitForEvent(player, DJ_EVENT_LOADER_DONE));
    EXPECT_TRUE(waitForEvent(player, DJ_EVENT_BPM)) << "the whole track is analysed";

    djSetAutomaticBPM(1);
}

}  // namespace
}  // namespace velmor::test

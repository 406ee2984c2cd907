// The exported CD names over image drives: listing, tracks, streaming, the tray, identification
// and bad input. The images are written before the first call, which builds the drive list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "cd_image.h"
#include "fixtures.h"
#include "signal.h"
#include "velmor/platform.h"

namespace {

using velmor::test::ImageDisc;

// The failure value of the calls that return uint32_t: lengths, letters and drives that cannot be
// found.
constexpr uint32_t kAllOnes = 0xffffffffu;

ImageDisc album() {
    // The catalogue becomes the UPC. Title, performer and track titles feed CD-TEXT.
    ImageDisc disc;
    disc.catalogue = "0123456789012";
    disc.title = "Practice Tones";
    disc.performer = "Test Band";
    // Tracks of 75, 40 and 30 sectors at 440, 660 and 880 Hz. The third has no title, so CD-TEXT
    // has no TITLE3.
    disc.tracks = {velmor::test::tone(440, 75, "First"), velmor::test::tone(660, 40, "Second"),
                   velmor::test::tone(880, 30)};
    return disc;
}

ImageDisc mixedMode() {
    ImageDisc disc;
    // One audio track and one data track of 20 sectors each, with no catalogue or titles, so UPC
    // and TEXT are not available for this disc.
    disc.tracks = {velmor::test::tone(500, 20), velmor::test::dataTrack(20)};
    return disc;
}

// Drive numbers of the images; system drives, if the machine has any, come first.
std::filesystem::path playedWav;  // what the virtual output device wrote

struct Drives {
    // main fills these in before any test runs, so each test sees the same numbers.
    uint32_t album = 0, mixed = 0, missing = 0, broken = 0;
};
Drives drives;

uint32_t driveNamed(const std::string &description) {
    // Drive numbers are walked from 0 until a description comes back null, so the list must have
    // no holes. If no description matches, the result is kAllOnes.
    for (uint32_t drive = 0;; ++drive) {
        const char *text = BASS_CD_GetDriveDescription(drive);
        if (text == nullptr) return kAllOnes;
        if (description == text) return drive;
    }
}

class CdApi : public testing::Test {
protected:
    void TearDown() override {
        // The album's tray is closed after each test, so a test that opens it does not leave the
        // next ones without a disc.
        BASS_CD_Door(drives.album, 0);
    }

    // Pulls a decoding stream to its end as 16-bit samples.
    static std::vector<int16_t> pullAll(VpHandle stream) {
        std::vector<int16_t> samples;
        // Blocks of 3000 stereo 16-bit frames are 12000 bytes. Each read appends bytes / 2 samples
        // and stops on an error or on 0 bytes.
        std::vector<int16_t> block(2 * 3000);
        for (;;) {
            const uint32_t bytes = BASS_ChannelGetData(stream, block.data(), 3000 * 4);
            if (bytes == kAllOnes || bytes == 0) break;
            samples.insert(samples.end(), block.begin(), block.begin() + bytes / 2);
        }
        return samples;
    }
};

TEST_F(CdApi, ImagesAreListedInOrderAfterSystemDrives) {
    ASSERT_NE(drives.album, kAllOnes);
    EXPECT_EQ(drives.mixed, drives.album + 1);
    EXPECT_EQ(drives.missing, drives.album + 2);
    EXPECT_EQ(drives.broken, drives.album + 3);
    // One past the last image is an unknown drive.
    EXPECT_EQ(BASS_CD_GetDriveDescription(drives.broken + 1), nullptr);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_DEVICE));
    // Letters run d, e, f ... from the first drive.
    for (uint32_t drive = 0; drive <= drives.broken; ++drive) EXPECT_EQ(BASS_CD_GetDriveLetter(drive), 3 + drive);
}

TEST_F(CdApi, TrackCountAndLengthsInBytes) {
    EXPECT_TRUE(BASS_CD_IsReady(drives.album));
    EXPECT_FALSE(BASS_CD_DoorIsOpen(drives.album));
    EXPECT_EQ(BASS_CD_GetTracks(drives.album), 3);
    const ImageDisc disc = album();
    for (uint32_t track = 0; track < 3; ++track)
        EXPECT_EQ(BASS_CD_GetTrackLength(drives.album, track), disc.tracks[track].sectors * 2352u);
}

TEST_F(CdApi, DecodingStreamGivesTheTrackBytes) {
    // Track numbers start at 0, so 1 is the second track: 40 sectors at 660 Hz.
    const VpHandle stream = BASS_CD_StreamCreate(drives.album, 1, VP_STREAM_DECODE);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    VpChannelInfo info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(stream, &info));
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.chans, 2u);
    EXPECT_EQ(info.ctype, static_cast<uint32_t>(VP_CTYPE_STREAM_CD));
    EXPECT_EQ(BASS_StreamGetLength(stream), 40u * 2352u);
    const std::vector<int16_t> pulled = pullAll(stream);
    const std::vector<int16_t> stored = velmor::test::trackSamples(album().tracks[1]);
    ASSERT_EQ(pulled.size(), stored.size());
    // The track passes through the channel layer in float and comes back bit for bit.
    EXPECT_EQ(pulled, stored);
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(CdApi, PlayingStreamIsHeardOnTheOutput) {
    // Device 1 is the virtual output set up in main, which writes what it plays to playedWav.
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    const VpHandle stream = BASS_CD_StreamCreate(drives.album, 1, 0);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_ChannelPlay(stream, 0));
    // The WAV file is read only once the stream has stopped and the device is freed.
    EXPECT_TRUE(velmor::test::waitUntil([&] { return BASS_ChannelIsActive(stream) == VP_ACTIVE_STOPPED; }));
    BASS_StreamFree(stream);
    BASS_Free();

    const velmor::test::Audio played = velmor::test::readAudio(playedWav);
    const std::vector<float> left = velmor::test::channel(played, 0);
    const std::vector<float> right = velmor::test::channel(played, 1);
    const int64_t begin = velmor::test::firstAbove(left, 0.05f);
    const int64_t end = velmor::test::lastAbove(left, 0.05f);
    ASSERT_GE(begin, 0);
    // Track 2: 40 sectors (0.533 s) of 660 Hz, the right channel the inverse of the left.
    EXPECT_NEAR(static_cast<double>(end - begin) / 44100.0, 40.0 * 588 / 44100.0, 0.01);
    const std::vector<float> tone = velmor::test::channel(played, 0, begin, end);
    EXPECT_NEAR(velmor::test::frequency(tone, 44100), 660.0, 1.0);
    // A sine of amplitude 20000 out of 32768 has an RMS of amplitude / √2.
    EXPECT_NEAR(velmor::test::rms(tone), 20000.0 / 32768.0 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(left[static_cast<size_t>(begin) + 100], -right[static_cast<size_t>(begin) + 100], 0.001);
}

TEST_F(CdApi, OneStreamPerDriveUntilItIsFreed) {
    const VpHandle first = BASS_CD_StreamCreate(drives.album, 0, VP_STREAM_DECODE);
    ASSERT_NE(first, 0u);
    // The drive stays taken while its first stream lives, even for another track.
    EXPECT_EQ(BASS_CD_StreamCreate(drives.album, 2, VP_STREAM_DECODE), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ALREADY));
    const VpHandle other = BASS_CD_StreamCreate(drives.mixed, 0, VP_STREAM_DECODE);  // another drive is free
    EXPECT_NE(other, 0u);
    EXPECT_TRUE(BASS_StreamFree(first));
    const VpHandle again = BASS_CD_StreamCreate(drives.album, 2, VP_STREAM_DECODE);
    EXPECT_NE(again, 0u);
    BASS_StreamFree(again);
    BASS_StreamFree(other);
}

TEST_F(CdApi, OpenTrayMeansNoDiscUntilClosed) {
    const VpHandle playing = BASS_CD_StreamCreate(drives.album, 0, VP_STREAM_DECODE);
    ASSERT_NE(playing, 0u);

    // With the tray open, every query on the drive fails with VP_ERROR_NOCD.
    ASSERT_TRUE(BASS_CD_Door(drives.album, 1));
    EXPECT_TRUE(BASS_CD_DoorIsOpen(drives.album));
    EXPECT_FALSE(BASS_CD_IsReady(drives.album));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NOCD));
    EXPECT_EQ(BASS_CD_GetTracks(drives.album), -1);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NOCD));
    EXPECT_EQ(BASS_CD_GetTrackLength(drives.album, 0), kAllOnes);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NOCD));
    EXPECT_EQ(BASS_CD_GetID(drives.album, VP_CDID_CDDB), nullptr);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NOCD));
    BASS_StreamFree(playing);  // frees the drive, but the tray is still open
    // The drive is free again, but the open tray still blocks a new stream.
    EXPECT_EQ(BASS_CD_StreamCreate(drives.album, 0, VP_STREAM_DECODE), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NOCD));

    ASSERT_TRUE(BASS_CD_Door(drives.album, 0));
    EXPECT_FALSE(BASS_CD_DoorIsOpen(drives.album));
    EXPECT_TRUE(BASS_CD_IsReady(drives.album));
    EXPECT_EQ(BASS_CD_GetTracks(drives.album), 3);
    const VpHandle stream = BASS_CD_StreamCreate(drives.album, 0, VP_STREAM_DECODE);
    EXPECT_NE(stream, 0u);
    BASS_StreamFree(stream);
}

TEST_F(CdApi, StreamEndsWhenTheTrayOpens) {
    const VpHandle stream = BASS_CD_StreamCreate(drives.album, 0, VP_STREAM_DECODE);
    ASSERT_NE(stream, 0u);
    int16_t block[2 * 588];
    // One sector's worth of frames is read before the tray opens.
    ASSERT_EQ(BASS_ChannelGetData(stream, block, sizeof block), sizeof block);
    ASSERT_TRUE(BASS_CD_Door(drives.album, 1));
    // Only what was read ahead before the tray opened can still come out.
    EXPECT_LT(pullAll(stream).size(), velmor::test::trackSamples(album().tracks[0]).size() / 2);
    BASS_StreamFree(stream);
}

TEST_F(CdApi, Identification) {
    EXPECT_STREQ(BASS_CD_GetID(drives.album, VP_CDID_UPC), "0123456789012");
    // Absolute offsets 150, 225, 265, lead-out 295 (second 3): digit sums 2 + 3 + 3 = 8,
    // length 3 - 2 = 1 second, 3 tracks.
    EXPECT_STREQ(BASS_CD_GetID(drives.album, VP_CDID_CDDB), "08000103");
    EXPECT_STREQ(BASS_CD_GetID(drives.album, VP_CDID_CDDB2), "08000103 3 150 225 265 3");

    const char *text = BASS_CD_GetID(drives.album, VP_CDID_TEXT);
    ASSERT_NE(text, nullptr);
    std::vector<std::string> entries;
    // The text is a run of NUL-terminated entries, ended by an empty one.
    for (const char *entry = text; *entry != '\0'; entry += std::strlen(entry) + 1) entries.emplace_back(entry);
    EXPECT_EQ(entries, (std::vector<std::string>{"TITLE=Practice Tones", "PERFORMER=Test Band", "TITLE1=First",
                                                  "TITLE2=Second"}));

    // The mixed disc has no catalogue or titles, so both kinds give VP_ERROR_NOTAVAIL.
    EXPECT_EQ(BASS_CD_GetID(drives.mixed, VP_CDID_UPC), nullptr);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NOTAVAIL));
    EXPECT_EQ(BASS_CD_GetID(drives.mixed, VP_CDID_TEXT), nullptr);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NOTAVAIL));
    // The kinds 0, 5 and 0x10000 are all refused as illegal parameters.
    for (uint32_t kind : {0u, 5u, 0x10000u}) {
        EXPECT_EQ(BASS_CD_GetID(drives.album, kind), nullptr) << kind;
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));
    }
}

TEST_F(CdApi, DataTrackIsNotStreamed) {
    EXPECT_EQ(BASS_CD_GetTracks(drives.mixed), 2);
    // A data track has a length, but it cannot be opened as a stream.
    EXPECT_EQ(BASS_CD_GetTrackLength(drives.mixed, 1), 20u * 2352u);
    EXPECT_EQ(BASS_CD_StreamCreate(drives.mixed, 1, VP_STREAM_DECODE), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NOTAUDIO));
}

TEST_F(CdApi, TracksPastTheLastAreRefused) {
    // Track 3 is one past the album's last track; 99 and kAllOnes are refused the same way.
    for (uint32_t track : {3u, 99u, kAllOnes}) {
        EXPECT_EQ(BASS_CD_GetTrackLength(drives.album, track), kAllOnes);
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_CDTRACK));
        EXPECT_EQ(BASS_CD_StreamCreate(drives.album, track, VP_STREAM_DECODE), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_CDTRACK));
    }
}

TEST_F(CdApi, UnreadableImagesAreDrivesWithoutADisc) {
    // missing.cue is never written and broken.cue holds garbage. Both still get a listed drive
    // with a description and a closed tray, but never a disc.
    for (uint32_t drive : {drives.missing, drives.broken}) {
        EXPECT_STRNE(BASS_CD_GetDriveDescription(drive), nullptr);
        EXPECT_FALSE(BASS_CD_DoorIsOpen(drive));
        EXPECT_FALSE(BASS_CD_IsReady(drive));
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NOCD));
        EXPECT_EQ(BASS_CD_GetTracks(drive), -1);
        EXPECT_EQ(BASS_CD_StreamCreate(drive, 0, VP_STREAM_DECODE), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NOCD));
        EXPECT_EQ(BASS_CD_GetID(drive, VP_CDID_CDDB), nullptr);
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NOCD));
    }
}

TEST_F(CdApi, UnknownDrivesFailEveryCallWithInvalidDevice) {
    // Checks the error code left by the call just made.
    const auto expectInvalid = [](const char *call) {
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_DEVICE)) << call;
    };
    for (uint32_t drive : {drives.broken + 1, 1000u, kAllOnes}) {
        EXPECT_EQ(BASS_CD_GetDriveDescription(drive), nullptr);
        expectInvalid("description");
        EXPECT_EQ(BASS_CD_GetDriveLetter(drive), kAllOnes);
        expectInvalid("letter");
        EXPECT_FALSE(BASS_CD_IsReady(drive));
        expectInvalid("ready");
        EXPECT_EQ(BASS_CD_GetTracks(drive), -1);
        expectInvalid("tracks");
        EXPECT_EQ(BASS_CD_GetTrackLength(drive, 0), kAllOnes);
        expectInvalid("length");
        EXPECT_FALSE(BASS_CD_Door(drive, 1));
        expectInvalid("door");
        EXPECT_FALSE(BASS_CD_DoorIsOpen(drive));
        expectInvalid("door state");
        EXPECT_EQ(BASS_CD_GetID(drive, VP_CDID_CDDB), nullptr);
        expectInvalid("id");
        EXPECT_FALSE(BASS_CD_Release(drive));
        expectInvalid("release");
        EXPECT_EQ(BASS_CD_StreamCreate(drive, 0, VP_STREAM_DECODE), 0u);
        expectInvalid("stream");
    }
}

TEST_F(CdApi, UnknownDoorActionIsRefused) {
    // Door actions 0 and 1 are the only ones used elsewhere. Action 2 is refused and the tray
    // stays closed.
    EXPECT_FALSE(BASS_CD_Door(drives.album, 2));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));
    EXPECT_FALSE(BASS_CD_DoorIsOpen(drives.album));
}

TEST_F(CdApi, ReleaseKeepsTheDriveUsable) {
    // After a release the drive still answers, here with the album's 3 tracks.
    EXPECT_TRUE(BASS_CD_Release(drives.album));
    EXPECT_EQ(BASS_CD_GetTracks(drives.album), 3);
}

}  // namespace

int main(int argc, char **argv) {
    // Google Test takes its own flags first. The temporary directory lives until RUN_ALL_TESTS
    // returns, so the images and played.wav stay on disk for every test.
    testing::InitGoogleTest(&argc, argv);
    const velmor::test::TempDir dir;
    const auto albumImage = velmor::test::writeCueImage(dir.path(), "album", album());
    const auto mixedImage = velmor::test::writeCueImage(dir.path(), "mixed", mixedMode());
    // A cue sheet with a track number that is not a number and stray control bytes.
    std::ofstream(dir / "broken.cue") << "FILE \"nothing.bin\" WAVE\n TRACK zz\n\x01\x02\n";
    // The images are joined with ';' in the order the drives are numbered. missing.cue is named
    // but never created.
    const std::string images = albumImage.string() + ";" + mixedImage.string() + ";" + (dir / "missing.cue").string() +
                               ";" + (dir / "broken.cue").string();
    setenv("VELMOR_CD_IMAGES", images.c_str(), 1);
    playedWav = dir / "played.wav";
    setenv("VELMOR_VIRTUAL_OUTPUTS", ("wav:" + playedWav.string()).c_str(), 1);
    // These lookups come after both variables are set, so the drive list is built with the images
    // in it.
    drives.album = driveNamed("Virtual CD drive (album.cue)");
    drives.mixed = driveNamed("Virtual CD drive (mixed.cue)");
    drives.missing = driveNamed("Virtual CD drive (missing.cue)");
    drives.broken = driveNamed("Virtual CD drive (broken.cue)");
    return RUN_ALL_TESTS();
}

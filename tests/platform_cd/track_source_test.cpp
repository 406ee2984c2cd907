// A track as a channel source: the samples come out exactly as stored, seeking lands on the
// right frame, and a disc that leaves its drive ends the stream.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include <cdio/cdio.h>

#include "cd_image.h"
#include "cdio_disc.h"
#include "cdio_quiet.h"
#include "fixtures.h"
#include "track_source.h"
#include "virtual_drive.h"

namespace velmor::platform::cd {
namespace {

using test::ImageDisc;

// The ways a disc is read: the cue image reader of virtual drives, and libcdio's handle with
// straight or error-correcting reads (system drives), here over libcdio's own cue driver.
enum class DiscSource { CueImage, LibcdioDirect, LibcdioErrorCorrecting };

std::shared_ptr<Disc> openWith(DiscSource source, const std::filesystem::path &cue) {
    silenceCdioLog();
    switch (source) {
    case DiscSource::CueImage: return openImage(cue);
    case DiscSource::LibcdioDirect: return openCdioDisc(cdio_open_cue(cue.c_str()), SectorReading::Direct);
    case DiscSource::LibcdioErrorCorrecting:
        return openCdioDisc(cdio_open_cue(cue.c_str()), SectorReading::ErrorCorrecting);
    }
    return nullptr;
}

std::string nameOf(DiscSource source) {
    switch (source) {
    case DiscSource::CueImage: return "CueImage";
    case DiscSource::LibcdioDirect: return "LibcdioDirect";
    case DiscSource::LibcdioErrorCorrecting: return "LibcdioErrorCorrecting";
    }
    return "";
}

class TrackSourceTest : public testing::TestWithParam<DiscSource> {
protected:
    void SetUp() override {
        album_.tracks = {test::tone(440, 75), test::tone(660, 40), test::tone(880, 30)};
        disc_ = openWith(GetParam(), test::writeCueImage(dir_.path(), "album", album_));
        ASSERT_TRUE(disc_);
    }

    TrackSource sourceFor(size_t track) { return TrackSource(disc_, disc_->toc().tracks[track], StreamClaim()); }

    // Reads the whole source in pieces of `chunk` frames, as 16-bit samples.
    static std::vector<int16_t> readAll(TrackSource &source, int64_t chunk) {
        std::vector<int16_t> samples;
        std::vector<float> block(static_cast<size_t>(chunk) * 2);
        for (;;) {
            const int64_t frames = source.read(block.data(), chunk);
            if (frames <= 0) break;
            for (int64_t i = 0; i < frames * 2; ++i)
                samples.push_back(static_cast<int16_t>(std::lrint(block[static_cast<size_t>(i)] * 32768.0f)));
        }
        return samples;
    }

    test::TempDir dir_;
    ImageDisc album_;
    std::shared_ptr<Disc> disc_;
};

TEST_P(TrackSourceTest, FormatAndLength) {
    TrackSource source = sourceFor(1);
    EXPECT_EQ(source.sampleRate(), 44100u);
    EXPECT_EQ(source.channelCount(), 2u);
    EXPECT_EQ(source.channelType(), static_cast<uint32_t>(VP_CTYPE_STREAM_CD));
    EXPECT_EQ(source.lengthFrames(), 40 * 588);
}

TEST_P(TrackSourceTest, EveryTrackReadsBackExactlyWhateverTheChunkSize) {
    for (size_t track = 0; track < album_.tracks.size(); ++track) {
        for (int64_t chunk : {1, 587, 4096, 100000}) {
            TrackSource source = sourceFor(track);
            EXPECT_EQ(readAll(source, chunk), test::trackSamples(album_.tracks[track]))
                << "track " << track << " chunk " << chunk;
        }
    }
}

TEST_P(TrackSourceTest, SeekLandsOnTheFrame) {
    TrackSource source = sourceFor(2);
    const std::vector<int16_t> expected = test::trackSamples(album_.tracks[2]);
    for (uint64_t frame : {uint64_t{12345}, uint64_t{0}, uint64_t{588 * 29 + 1}}) {
        ASSERT_TRUE(source.seek(frame));
        const std::vector<int16_t> rest = readAll(source, 1000);
        ASSERT_EQ(rest.size(), expected.size() - frame * 2);
        EXPECT_TRUE(std::equal(rest.begin(), rest.end(), expected.begin() + static_cast<ptrdiff_t>(frame * 2)));
    }
    EXPECT_TRUE(source.seek(30 * 588));  // the end itself
    float frame[2];
    EXPECT_EQ(source.read(frame, 1), 0);
    EXPECT_FALSE(source.seek(30 * 588 + 1));
}

TEST_P(TrackSourceTest, RemovedDiscEndsTheStreamWithAnError) {
    TrackSource source = sourceFor(0);
    std::vector<float> block(2 * 588);
    ASSERT_EQ(source.read(block.data(), 588), 588);
    disc_->markRemoved();
    std::vector<float> rest(2 * 75 * 588);
    int64_t frames = source.read(rest.data(), 75 * 588);
    // What was already buffered may still come out; the next read from the disc fails.
    if (frames > 0) frames = source.read(rest.data(), 75 * 588);
    EXPECT_EQ(frames, -1);
}

INSTANTIATE_TEST_SUITE_P(Readers, TrackSourceTest,
                         testing::Values(DiscSource::CueImage, DiscSource::LibcdioDirect,
                                         DiscSource::LibcdioErrorCorrecting),
                         [](const auto &info) { return nameOf(info.param); });

// A virtual drive given a read speed delivers no faster than a drive of that speed: at 4 times
// real time, 1 s of audio takes at least a quarter of a second (never less, however fast the
// image reads), and the samples are the same as unpaced.
TEST(PacedTrackSource, DeliversNoFasterThanItsSpeed) {
    test::TempDir dir;
    ImageDisc disc;
    disc.tracks = {test::tone(440, 75)};
    std::shared_ptr<Disc> opened = openImage(test::writeCueImage(dir.path(), "paced", disc));
    ASSERT_TRUE(opened);
    TrackSource source(opened, opened->toc().tracks[0], StreamClaim(), 4.0);
    std::vector<float> block(588 * 2 * 10);
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (int64_t got; (got = source.read(block.data(), 588 * 10)) > 0;) frames += got;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(frames, 75 * 588);
    // The last read of 16 sectors starts at sector 64: due 64 / (75 * 4) s after the first.
    EXPECT_GE(elapsed, std::chrono::milliseconds(213));
}

TEST(PacedTrackSource, SpeedTextFromTheEnvironment) {
    const std::pair<const char *, double> cases[] = {
        {nullptr, 0.0}, {"", 0.0}, {"8", 8.0}, {"0.5", 0.5}, {"0", 0.0}, {"-2", 0.0}, {"4x", 0.0}, {"inf", 0.0}, {"nan", 0.0}};
    for (const auto &[text, speed] : cases) EXPECT_EQ(imageReadSpeed(text), speed) << (text ? text : "(null)");
}

}  // namespace
}  // namespace velmor::platform::cd

/*
 * Checks MPEG audio header decoding and the frame scanner that counts frames and summarises a
 * stream. Streams are built from mpegHeader words and mpegFrame bodies and scanned in memory
 * through scanBytes. The analysis fields are compared with values worked out from the headers:
 * frame count, version, layer, bitrate, rate, mode, channels, duration and variation bits.
 * CFileInfo::analyzeFile adds file reading and ID3 tags on top, and one instance is reused across
 * files, so each call must replace earlier results. A parameterised suite compares counts with
 * ffprobe on ffmpeg-encoded clips and is skipped when either tool is missing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "file_info.h"
#include "fixtures.h"
#include "mpeg_analyzer.h"
#include "mpeg_fixtures.h"
#include "mpeg_frame_header.h"

namespace velmor::test {
namespace {

using media::MpegFrameHeader;

// One table row: the header word built by mpegHeader, whether decode must call it valid, and the
// expected frame length in bytes, which is checked only for valid rows.
struct HeaderCase {
    const char *name;
    uint32_t word;
    bool valid;
    int length;
};

TEST(MpegFrameHeader, ValidityAndLength) {
    const HeaderCase cases[] = {
        {"mpeg1 l3 128k 44.1", mpegHeader(1, 1, 9, 0), true, 417},
        {"mpeg1 l3 128k 44.1 padded", mpegHeader(1, 1, 9, 0, 1), true, 418},
        {"mpeg1 l3 320k 48", mpegHeader(1, 1, 14, 1), true, 960},
        {"mpeg2 l3 64k 22.05", mpegHeader(0, 1, 8, 0), true, 208},
        {"mpeg2.5 l3 8k 8000", mpegHeader(2, 1, 1, 2), true, 72},
        {"mpeg1 l2 192k 48", mpegHeader(1, 2, 10, 1), true, 576},
        {"mpeg1 l1 384k 44.1", mpegHeader(1, 3, 12, 0), true, 4 * (12000 * 384 / 44100)},
        {"mpeg1 l1 32k 48 padded is refused", mpegHeader(1, 3, 1, 1, 1), false, 0},
        {"free format", mpegHeader(1, 1, 0, 0), false, 0},
        {"bad bitrate", mpegHeader(1, 1, 15, 0), false, 0},
        {"reserved layer", mpegHeader(1, 0, 9, 0), false, 0},
        {"reserved rate", mpegHeader(1, 1, 9, 3), false, 0},
        {"reserved version", mpegHeader(3, 1, 9, 0), false, 0},
        {"mpeg2.5 layer II", mpegHeader(2, 2, 5, 0), false, 0},
        {"mpeg1 l2 32k stereo", mpegHeader(1, 2, 1, 0, 0, 0), false, 0},
        {"mpeg1 l2 32k mono", mpegHeader(1, 2, 1, 0, 0, 3), true, 104},
        {"mpeg1 l2 384k mono", mpegHeader(1, 2, 14, 0, 0, 3), false, 0},
        {"mpeg1 l2 64k stereo", mpegHeader(1, 2, 4, 0, 0, 1), true, 208},
    };
    for (const auto &c : cases) {
        const auto h = MpegFrameHeader::decode(c.word);
        // Every word carries the sync bits, even the invalid ones, so validity is judged on the
        // remaining fields alone.
        EXPECT_TRUE(MpegFrameHeader::hasSync(c.word)) << c.name;
        EXPECT_EQ(h.isValid(), c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(h.frameLength(), c.length) << c.name;
        }
    }
}

// Runs the byte scanner directly on a buffer, without file or tag handling.
media::MpegScanResult scanBytes(const std::vector<uint8_t> &bytes) {
    return media::analyzeMpegBytes(bytes.data(), bytes.size());
}

// Back-to-back copies of one frame, so each header sits exactly where the previous frame's length
// points.
std::vector<uint8_t> frames(uint32_t header, int count) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) append(out, mpegFrame(header));
    return out;
}

TEST(MpegAnalyzer, ConstantBitrateFileReportsItsHeaderValues) {
    // 100 MPEG-1 Layer III frames at 128 kbit/s, 44.1 kHz and channel mode 1; 100 × 26.122 ms =
    // 2612.2 ms, reported as 2612.
    const auto r = scanBytes(frames(mpegHeader(1, 1, 9, 0, 0, 1), 100));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.analysis.frameCount, 100);
    EXPECT_EQ(r.analysis.mpegVersion, 1);
    EXPECT_EQ(r.analysis.layer, 3);
    EXPECT_EQ(r.analysis.bitrate, 128000);
    EXPECT_EQ(r.analysis.sampleRate, 44100);
    EXPECT_EQ(r.analysis.channelMode, 1);
    EXPECT_EQ(r.analysis.channels, 2);
    // No field changes from frame to frame, so no variation bit is set.
    EXPECT_EQ(r.analysis.variations, 0u);
    EXPECT_EQ(r.analysis.durationMs, 2612);  // 26.122 ms per frame
}

TEST(MpegAnalyzer, Mpeg25CountsHalfFrames) {
    const auto r = scanBytes(frames(mpegHeader(2, 1, 1, 2, 0, 3), 10));
    ASSERT_TRUE(r.ok);
    // MPEG-2.5 is reported as version 0 (MPEG-1 as 1 and MPEG-2 as 2, as the encoded cases below
    // expect); ten frames make 720 ms.
    EXPECT_EQ(r.analysis.mpegVersion, 0);
    EXPECT_EQ(r.analysis.sampleRate, 8000);
    EXPECT_EQ(r.analysis.channels, 1);
    EXPECT_EQ(r.analysis.durationMs, 720);  // 576 samples at 8 kHz: 72 ms each
}

// The frames alternate bitrate indices. The reported bitrate is the stream's bits over its
// duration: the byte count × 8 divided by 50 × 1152 / 44100 ≈ 1.306 s, not a mean of the header
// bitrates.
TEST(MpegAnalyzer, VaryingBitrateSetsItsBitAndAveragesOverTheFileSize) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 50; ++i) append(bytes, mpegFrame(mpegHeader(1, 1, i % 2 ? 9 : 11, 0)));
    const auto r = scanBytes(bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.analysis.frameCount, 50);
    EXPECT_EQ(r.analysis.variations, media::kVariesBitrate);
    const double seconds = 50 * 1152.0 / 44100.0;
    EXPECT_EQ(r.analysis.bitrate, static_cast<int32_t>(static_cast<double>(bytes.size()) * 8.0 / seconds));
    EXPECT_EQ(r.analysis.sampleRate, 44100);
}

// Three MPEG-1 stereo frames followed by three MPEG-2 mono frames. Version and mode differ, so
// exactly those two bits are set and both fields become -1, while the layer shared by all six is
// kept.
TEST(MpegAnalyzer, VaryingVersionAndModeLeaveThoseFieldsUnknown) {
    std::vector<uint8_t> bytes = frames(mpegHeader(1, 1, 9, 0, 0, 0), 3);
    append(bytes, frames(mpegHeader(0, 1, 9, 0, 0, 3), 3));
    const auto r = scanBytes(bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.analysis.variations, media::kVariesVersion | media::kVariesMode);
    EXPECT_EQ(r.analysis.mpegVersion, -1);
    EXPECT_EQ(r.analysis.channelMode, -1);
    EXPECT_EQ(r.analysis.channels, 1);  // from the last frame
    EXPECT_EQ(r.analysis.layer, 3);
}

// Layout: two good frames, a third whose header byte 2 is overwritten, then three good frames. The
// first frame counts, the second and the broken third do not, and the last three count again. As
// in the constant-bitrate test, a frame that ends exactly at the end of the data counts, so the
// total is 1 + 3 = 4.
TEST(MpegAnalyzer, FrameBeforeACorruptHeaderIsDroppedAndTheScanResynchronises) {
    const uint32_t good = mpegHeader(1, 1, 9, 0);
    std::vector<uint8_t> bytes = frames(good, 2);
    append(bytes, mpegFrame(mpegHeader(1, 1, 9, 0)));
    bytes[bytes.size() - 417 + 2] = 0xF0;  // third header: bitrate index 15
    append(bytes, frames(good, 3));
    const auto r = scanBytes(bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.analysis.frameCount, 4);  // the second frame has no valid successor
}

// The tag body holds a four-byte candidate header followed by zeros; it must not change the count
// of the 20 real frames that follow the tag.
TEST(MpegAnalyzer, FalseSyncInsideAnId3v2TagIsNotCounted) {
    std::vector<uint8_t> body(1000, 0);
    body[100] = 0xFF;  // a sync word whose "frame" is followed by zeros
    body[101] = 0xFB;
    body[102] = 0x90;
    body[103] = 0x00;
    std::vector<uint8_t> bytes = id3v2Tag(body);
    append(bytes, frames(mpegHeader(1, 1, 9, 0), 20));
    const auto r = scanBytes(bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.analysis.frameCount, 20);
}

TEST(MpegAnalyzer, HundredByteFileWithOneFrame) {
    std::vector<uint8_t> bytes(4, 0);
    // Four zero bytes lead in, then one frame of 72 × 32000 / 24000 = 96 bytes whose 576 samples
    // at 24 kHz last 24 ms. There is no ID3 block, so the tag kind is none and the title is empty.
    append(bytes, mpegFrame(mpegHeader(0, 1, 4, 1, 0, 3)));  // MPEG-2 Layer III 32 kbit/s 24 kHz: 96 bytes
    ASSERT_EQ(bytes.size(), 100u);
    TempDir dir;
    writeBytes(dir / "one.mp3", bytes);
    engine::CFileInfo info;
    ASSERT_TRUE(info.analyzeFile((dir / "one.mp3").string()));
    EXPECT_EQ(info.analysis.frameCount, 1);
    EXPECT_EQ(info.analysis.durationMs, 24);
    EXPECT_EQ(info.tagKind, DJ_TAG_NONE);
    EXPECT_STREQ(info.analysis.title, "");
}

TEST(MpegAnalyzer, NoFramesOrNoFileFails) {
    // 5000 zero bytes hold no sync, so the scan finds no frame.
    EXPECT_FALSE(scanBytes(std::vector<uint8_t>(5000, 0)).analysis.frameCount);
    engine::CFileInfo info;
    // analyzeFile returns false for a missing path, a file with no frames and a folder; after the
    // failed call the frame count reads 0.
    EXPECT_FALSE(info.analyzeFile("/nonexistent/velmor/file.mp3"));
    TempDir dir;
    writeBytes(dir / "zeros.mp3", std::vector<uint8_t>(5000, 0));
    EXPECT_FALSE(info.analyzeFile((dir / "zeros.mp3").string()));
    EXPECT_EQ(info.analysis.frameCount, 0);
    EXPECT_FALSE(info.analyzeFile(dir.path().string()));  // a folder
}

// Each round takes a prefix of random length of the 30-frame stream and overwrites up to 20 random
// bytes. The scan must still report ok and stay within 30 + 20 frames. The fixed seed gives every
// run the same inputs.
TEST(MpegAnalyzer, RandomAndTruncatedInputNeverFails) {
    std::mt19937 rng(7);
    const std::vector<uint8_t> good = frames(mpegHeader(1, 1, 9, 0), 30);
    for (int round = 0; round < 200; ++round) {
        // rng() % size gives 0 to size − 1 bytes, so the full stream is never used and an empty
        // buffer can occur; the flip loop guards against it.
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(rng() % good.size()));
        for (int flips = 0; flips < 20 && !bytes.empty(); ++flips) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
        const auto r = scanBytes(bytes);
        EXPECT_TRUE(r.ok);
        EXPECT_LE(r.analysis.frameCount, 30 + 20);
    }
}

// Three files are built from the same ten frames: ID3v1 appended, an ID3v2 tag in front plus
// ID3v1, and ID3v2 only. One CFileInfo reads all three, and the last file's empty title shows that
// earlier tag fields are replaced.
TEST(FileInfo, Id3v1WithTrackAndId3v2GiveTheTagKinds) {
    TempDir dir;
    const std::vector<uint8_t> audio = frames(mpegHeader(1, 1, 9, 0), 10);
    std::vector<uint8_t> v1 = audio;
    // Track 7 and genre 255; artist and year come from the block helper, and only the title's
    // trailing spaces are trimmed, so the inner double spaces remain.
    append(v1, id3v1Block("Title with  inner   ", 7, 255));
    writeBytes(dir / "v1.mp3", v1);
    std::vector<uint8_t> both = id3v2Tag(std::vector<uint8_t>(64, 0));
    append(both, v1);
    writeBytes(dir / "both.mp3", both);
    std::vector<uint8_t> v2 = id3v2Tag(std::vector<uint8_t>(64, 0));
    append(v2, audio);
    writeBytes(dir / "v2.mp3", v2);

    engine::CFileInfo info;
    ASSERT_TRUE(info.analyzeFile((dir / "v1.mp3").string()));
    EXPECT_EQ(info.tagKind, DJ_TAG_ID3V1_1);
    EXPECT_EQ(info.trackText, "7");
    EXPECT_STREQ(info.analysis.title, "Title with  inner");
    EXPECT_STREQ(info.analysis.artist, "Artist");
    EXPECT_STREQ(info.analysis.year, "1999");
    EXPECT_EQ(info.genreNumberText, "255");
    EXPECT_EQ(info.genreName, "Unknown");
    // The frame directly before "TAG" has no valid successor and is not counted.
    EXPECT_EQ(info.analysis.frameCount, 9);

    ASSERT_TRUE(info.analyzeFile((dir / "both.mp3").string()));
    EXPECT_EQ(info.tagKind, DJ_TAG_ID3V2_AND_ID3V1_1);
    ASSERT_TRUE(info.analyzeFile((dir / "v2.mp3").string()));
    EXPECT_EQ(info.tagKind, DJ_TAG_ID3V2);
    // Here no tag follows the frames, so all ten count, including the last one.
    EXPECT_EQ(info.analysis.frameCount, 10);
    EXPECT_STREQ(info.analysis.title, "");
}

TEST(FileInfo, ParseRawBlockWithoutTrack) {
    auto block = id3v1Block("Song", 0, 67);
    block[125] = 'x';
    block[126] = 'y';
    engine::CFileInfo info;
    info.trackText = "kept";
    info.parseId3v1(block.data());
    EXPECT_EQ(info.tagKind, DJ_TAG_ID3V1);
    EXPECT_EQ(info.trackText, "kept");
    EXPECT_EQ(info.genreName, "Psychadelic");
    EXPECT_EQ(info.analysis.genre, 67);
    EXPECT_STREQ(info.analysis.title, "Song");
    info.reset();
    EXPECT_EQ(info.analysis.frameCount, 0);
    EXPECT_EQ(info.analysis.bitrate, -1);
    EXPECT_STREQ(info.analysis.title, "");
}

// Encoder-made files: the frame count must match the frames ffprobe reads from the file (its
// packets; its decoded-frame count drops a frame that gapless trimming removes whole). A
// Xing/Info frame is a valid MPEG frame and counts here; ffprobe treats it as a header.
struct EncodedCase {
    // Also becomes the test's name; a name containing "id3v2" adds a tag-kind check.
    const char *name;
    // Sample rate in Hz, passed to the encoder and expected back from the analysis.
    int rate;
    int channels;
    // ffmpeg options; "-write_xing 0" keeps the Xing/Info frame out and "-id3v2_version 0" keeps
    // the ID3v2 tag out.
    const char *args;
    // When set, the expected count is ffprobe's plus one.
    bool xingFrame;
    // Version as the analyzer reports it: 1 for MPEG-1, 2 for MPEG-2, 0 for MPEG-2.5.
    int version;
    int layer;
    // Used for the expected duration: 1152 for MPEG-1 Layers II and III, 576 for Layer III in
    // MPEG-2 and 2.5.
    int samplesPerFrame;
    // Whether the bitrate-variation bit must be set.
    bool variable;
};

class EncodedFiles : public ::testing::TestWithParam<EncodedCase> {};

// Encodes a clip with the case's rate, channels and options, takes ffprobe's frame count as the
// reference and checks the analysis against it.
TEST_P(EncodedFiles, FrameCountMatchesFfprobe) {
    if (!haveTool("ffmpeg") || !haveTool("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    const EncodedCase &c = GetParam();
    TempDir dir;
    const auto file = dir / "clip.mp3";
    ASSERT_TRUE(encodeWithFfmpeg(file, 4.0, c.rate, c.channels, c.args));
    const long reference = ffprobeFrameCount(file);
    // Only the case that keeps ffmpeg's ID3v2 tag checks the tag kind; the others are written
    // without a tag.
    if (std::string(c.name).find("id3v2") != std::string::npos) {
        engine::CFileInfo tagged;
        ASSERT_TRUE(tagged.analyzeFile(file.string()));
        EXPECT_EQ(tagged.tagKind, DJ_TAG_ID3V2);
    }
    ASSERT_GT(reference, 0);
    engine::CFileInfo info;
    ASSERT_TRUE(info.analyzeFile(file.string()));
    EXPECT_EQ(info.analysis.frameCount, reference + (c.xingFrame ? 1 : 0));
    EXPECT_EQ(info.analysis.mpegVersion, c.version);
    EXPECT_EQ(info.analysis.layer, c.layer);
    EXPECT_EQ(info.analysis.sampleRate, c.rate);
    // Duration follows from the counted frames, e.g. 1152 / 44100 = 26.12 ms per frame; the
    // reported whole milliseconds must be within 1 ms of it.
    const double expectedMs = info.analysis.frameCount * 1000.0 * c.samplesPerFrame / c.rate;
    EXPECT_NEAR(info.analysis.durationMs, expectedMs, 1.0);
    EXPECT_EQ((info.analysis.variations & media::kVariesBitrate) != 0, c.variable);
    if (c.variable) {
        const double bits = static_cast<double>(std::filesystem::file_size(file)) * 8.0;
        // For variable bitrate the reported value must equal the whole file's bits over that
        // duration, within 0.1 %.
        EXPECT_NEAR(info.analysis.bitrate, bits / (expectedMs / 1000.0), info.analysis.bitrate * 0.001);
    }
}

// Constant and variable bitrate, with and without a Xing/Info frame, all three MPEG versions, a
// leading ID3v2 tag and Layer II.
const EncodedCase kEncoded[] = {
    {"cbr128_44k", 44100, 2, "-c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0", false, 1, 3, 1152, false},
    {"cbr_info_frame", 44100, 2, "-c:a libmp3lame -b:a 192k -id3v2_version 0", true, 1, 3, 1152, false},
    {"vbr_xing", 44100, 2, "-c:a libmp3lame -q:a 2 -id3v2_version 0", true, 1, 3, 1152, true},
    {"mpeg2_22k", 22050, 1, "-c:a libmp3lame -b:a 48k -write_xing 0 -id3v2_version 0", false, 2, 3, 576, false},
    {"mpeg2_vbr_16k", 16000, 2, "-c:a libmp3lame -q:a 4 -id3v2_version 0", true, 2, 3, 576, true},
    {"mpeg25_8k", 8000, 1, "-c:a libmp3lame -b:a 16k -write_xing 0 -id3v2_version 0", false, 0, 3, 576, false},
    {"mpeg25_11k", 11025, 2, "-c:a libmp3lame -b:a 32k -write_xing 0 -id3v2_version 0", false, 0, 3, 576, false},
    {"id3v2_in_front", 44100, 2, "-c:a libmp3lame -b:a 128k -write_xing 0", false, 1, 3, 1152, false},
    {"layer2_48k", 48000, 2, "-c:a mp2 -b:a 192k -f mp2", false, 1, 2, 1152, false},
};

// Each instance is named after its case, so a failure shows which encoding broke.
INSTANTIATE_TEST_SUITE_P(Fixtures, EncodedFiles, ::testing::ValuesIn(kEncoded),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmor::test

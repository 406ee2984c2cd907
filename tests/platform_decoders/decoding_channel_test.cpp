// The decoders behind the core's exported names: decoding channels made by
// BASS_StreamCreateFile and BASS_MusicLoad give the decoded sound as 16-bit data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "signal.h"
#include "velmor/platform.h"

namespace velmor::test {
namespace {

// Every channel here is opened for decoding, so data is pulled with BASS_ChannelGetData.
constexpr uint32_t kDecode = VP_STREAM_DECODE;

// Compares only the common length, ignoring extra samples on either side.
double largestDifference(const std::vector<float> &a, const std::vector<float> &b) {
    double worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::fabs(double(a[i]) - b[i]));
    return worst;
}

// Pulls a decoding channel to its end (or `maxFrames`) as float.
Audio pullChannel(VpHandle handle, int channels, int rate, int64_t maxFrames = -1) {
    Audio audio{rate, channels, {}};
    std::vector<int16_t> block(4096 * static_cast<size_t>(channels));
    while (maxFrames < 0 || audio.frames() < maxFrames) {
        // Bytes requested: each int16 sample is 2 bytes, and the block holds 4096 frames.
        uint32_t bytes = static_cast<uint32_t>(block.size() * 2);
        // With 2 channels and 1000 frames left this asks for 1000 × 2 × 2 = 4000 bytes.
        if (maxFrames >= 0) bytes = std::min<uint32_t>(bytes, static_cast<uint32_t>((maxFrames - audio.frames()) * channels * 2));
        const uint32_t got = BASS_ChannelGetData(handle, block.data(), bytes);
        // The loop stops on both 0 and 0xFFFFFFFF.
        if (got == 0 || got == 0xFFFFFFFFu) break;
        // `got` is in bytes, so got / 2 samples, each scaled by 1/32768 into [-1, 1).
        for (uint32_t i = 0; i < got / 2; ++i) audio.samples.push_back(block[i] / 32768.0f);
    }
    return audio;
}

TEST(DecodingChannel, Mp3StreamDecodesSeeksAndHasItsTags) {
    TempDir dir;
    const Audio tone = sine(440.0, 1.0);
    if (!writeAudio(dir / "plain.mp3", tone, FileFormat::Mp3)) GTEST_SKIP() << "libsndfile cannot write MP3";
    std::vector<uint8_t> bytes = readBytes(dir / "plain.mp3");
    // A 128-byte trailer starting "TAG" plus a title, zero-filled; the test expects these exact
    // bytes from the ID3 tag query and no extra decoded frames from them.
    std::vector<uint8_t> id3v1(128, 0);
    std::memcpy(id3v1.data(), "TAGVelmor tone", 14);
    bytes.insert(bytes.end(), id3v1.begin(), id3v1.end());
    writeBytes(dir / "tone.mp3", bytes);

    // First argument 0 opens by path, so offset and length are 0.
    const VpHandle handle = BASS_StreamCreateFile(0, (dir / "tone.mp3").c_str(), 0, 0, kDecode | VP_STREAM_ACCURATE);
    ASSERT_NE(handle, 0u) << "error " << BASS_ErrorGetCode();
    VpChannelInfo info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(handle, &info));
    EXPECT_EQ(info.ctype, static_cast<uint32_t>(VP_CTYPE_STREAM_MP3));
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.chans, 2u);
    // Length is in bytes: frames × 2 channels × 2 bytes, so the 1.0 s tone gives 44100 × 4 =
    // 176400.
    EXPECT_EQ(BASS_StreamGetLength(handle), static_cast<uint64_t>(tone.frames()) * 4);
    const char *tag = BASS_StreamGetTags(handle, VP_TAG_ID3);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(std::memcmp(tag, id3v1.data(), 128), 0);

    const Audio whole = pullChannel(handle, 2, 44100);
    EXPECT_EQ(whole.frames(), tone.frames());
    // Frequency is measured on channel 0 over samples 4410..40000, which leaves out both ends of
    // the tone.
    EXPECT_NEAR(frequency(channel(whole, 0, 4410, 40000), 44100), 440.0, 0.5);

    const int64_t target = 23456;
    // Positions are in bytes: 23456 frames × 4 = 93824.
    ASSERT_TRUE(BASS_ChannelSetPosition(handle, static_cast<uint64_t>(target) * 4));
    EXPECT_EQ(BASS_ChannelGetPosition(handle), static_cast<uint64_t>(target) * 4);
    const Audio after = pullChannel(handle, 2, 44100, 1000);
    ASSERT_EQ(after.frames(), 1000);
    const std::vector<float> expected(whole.samples.begin() + target * 2, whole.samples.begin() + (target + 1000) * 2);
    // 1/16384 is two 16-bit steps, so the data after the seek must match the linear decode almost
    // exactly.
    EXPECT_LE(largestDifference(after.samples, expected), 1.0 / 16384);
    EXPECT_TRUE(BASS_StreamFree(handle));
}

TEST(DecodingChannel, StreamFormatsReportTheirChannelTypes) {
    TempDir dir;
    const struct {
        FileFormat format;
        const char *file;
        uint32_t type;
    } cases[] = {{FileFormat::Wav16, "t.wav", VP_CTYPE_STREAM_WAV},
                 {FileFormat::OggVorbis, "t.ogg", VP_CTYPE_STREAM_OGG},
                 {FileFormat::Flac, "t.flac", VP_CTYPE_STREAM_FLAC},
                 {FileFormat::Aiff, "t.aiff", VP_CTYPE_STREAM_AIFF}};
    for (const auto &c : cases) {
        ASSERT_TRUE(writeAudio(dir / c.file, sine(440.0, 0.3), c.format));
        const auto image = readBytes(dir / c.file);
        // First argument 1 reads from memory at offset 0 for image.size() bytes; VP_SAMPLE_MONO is
        // checked by the reported single channel.
        const VpHandle handle = BASS_StreamCreateFile(1, image.data(), 0, image.size(), kDecode | VP_SAMPLE_MONO);
        ASSERT_NE(handle, 0u) << c.file << " error " << BASS_ErrorGetCode();
        VpChannelInfo info{};
        ASSERT_TRUE(BASS_ChannelGetInfo(handle, &info));
        EXPECT_EQ(info.ctype, c.type) << c.file;
        EXPECT_EQ(info.chans, 1u) << c.file;
        const Audio decoded = pullChannel(handle, 1, 44100);
        // The window 1000..12000 lies inside the 0.3 s tone (13230 frames).
        EXPECT_NEAR(frequency(channel(decoded, 0, 1000, 12000), 44100), 440.0, 0.5) << c.file;
        EXPECT_TRUE(BASS_StreamFree(handle));
    }
}

TEST(DecodingChannel, ModuleLoadsWithItsTypeAndModulePositions) {
    const auto bytes = tinyModule();
    // The three VP_MUSIC flags ask for a computed length, and the length and positions checked
    // below depend on that.
    const VpHandle handle = BASS_MusicLoad(1, bytes.data(), 0, static_cast<uint32_t>(bytes.size()),
                                           kDecode | VP_MUSIC_CALCLEN | VP_MUSIC_STOPBACK | VP_MUSIC_POSRESET, 0);
    ASSERT_NE(handle, 0u) << "error " << BASS_ErrorGetCode();
    VpChannelInfo info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(handle, &info));
    EXPECT_EQ(info.ctype, static_cast<uint32_t>(VP_CTYPE_MUSIC_MOD));
    EXPECT_EQ(info.freq, 44100u);
    const uint64_t length = BASS_MusicGetLength(handle, 1);
    // Bytes / 4 / 44100 converts the length to seconds, expected as 7.68 ± 0.1.
    EXPECT_NEAR(static_cast<double>(length) / 4 / 44100, 7.68, 0.1);
    ASSERT_TRUE(BASS_ChannelSetPosition(handle, 0xFFFF0002u));  // 2 seconds, module form
    // 2 s at 44100 Hz stereo 16-bit is 2 × 44100 × 4 = 352800 bytes.
    EXPECT_EQ(BASS_ChannelGetPosition(handle), 2u * 44100 * 4);
    // Pulls 4410 frames (0.1 s) from the new position, and channel 0 must not be silent there.
    EXPECT_GT(rms(channel(pullChannel(handle, 2, 44100, 4410), 0)), 0.01);
    EXPECT_TRUE(BASS_MusicFree(handle));
}

TEST(DecodingChannel, UnusableFilesSetTheirErrorCodes) {
    TempDir dir;
    // Each loader refuses the other's input: the stream creator rejects text and a module with
    // FILEFORM, and the music loader rejects text the same way.
    EXPECT_EQ(BASS_StreamCreateFile(0, (dir / "missing.mp3").c_str(), 0, 0, kDecode), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_FILEOPEN));
    const std::vector<uint8_t> text(5000, 'x');
    EXPECT_EQ(BASS_StreamCreateFile(1, text.data(), 0, text.size(), kDecode), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_FILEFORM));
    const auto module = tinyModule();
    EXPECT_EQ(BASS_StreamCreateFile(1, module.data(), 0, module.size(), kDecode), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_FILEFORM));
    EXPECT_EQ(BASS_MusicLoad(1, text.data(), 0, static_cast<uint32_t>(text.size()), kDecode, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_FILEFORM));
}

}  // namespace
}  // namespace velmor::test

// BASS_WMA_StreamCreateFile: extended formats become channels of the core, file and memory
// alike; failures set the thread's error code.
#include <gtest/gtest.h>

#include <random>

#include "encoder.h"
#include "signal.h"
#include "velmor/platform.h"

namespace velmor::test {
namespace {

// Reads the channel as 16-bit interleaved samples in blocks of 4096 frames. got is a byte count,
// so got / 2 samples are scaled by 1/32768 to about -1..1. A return of 0 or 0xFFFFFFFF stops the
// loop.
Audio pullChannel(VpHandle handle, int channels, int rate) {
    Audio audio{rate, channels, {}};
    std::vector<int16_t> block(4096 * static_cast<size_t>(channels));
    while (true) {
        const uint32_t got = BASS_ChannelGetData(handle, block.data(), static_cast<uint32_t>(block.size() * 2));
        if (got == 0 || got == 0xFFFFFFFFu) break;
        for (uint32_t i = 0; i < got / 2; ++i) audio.samples.push_back(block[i] / 32768.0f);
    }
    return audio;
}

// WMA must report its own channel type, while AAC in an m4a container reports the generic ext
// type.
TEST(ExtChannel, DecodingChannelsOfWmaAndAac) {
    TempDir dir;
    const Audio tone = sine(440.0, 1.0);
    const struct {
        const char *codec, *muxer, *file;
        uint32_t type;
    } cases[] = {{"wmav2", "asf", "tone.wma", VP_CTYPE_STREAM_WMA}, {"aac", "ipod", "tone.m4a", VP_CTYPE_STREAM_EXT}};
    for (const auto &c : cases) {
        std::string why;
        // A missing encoder is a failure here, not a skip, because these formats are what the ext
        // library is for.
        if (!encodeWithFfmpeg(dir / c.file, tone, c.codec, c.muxer, &why)) {
            ADD_FAILURE() << why;
            continue;
        }
        const auto image = readBytes(dir / c.file);
        const VpHandle fromFile = BASS_WMA_StreamCreateFile(0, (dir / c.file).c_str(), 0, 0, VP_STREAM_DECODE);
        // A first argument of 1 means memory, with a pointer and byte length, while 0 means a path
        // with no length.
        const VpHandle fromMemory = BASS_WMA_StreamCreateFile(1, image.data(), 0, image.size(), VP_STREAM_DECODE);
        ASSERT_NE(fromFile, 0u) << c.file << " error " << BASS_ErrorGetCode();
        ASSERT_NE(fromMemory, 0u) << c.file << " error " << BASS_ErrorGetCode();
        VpChannelInfo info{};
        ASSERT_TRUE(BASS_ChannelGetInfo(fromFile, &info));
        EXPECT_EQ(info.ctype, c.type) << c.file;
        EXPECT_EQ(info.freq, 44100u);
        EXPECT_EQ(info.chans, 2u);
        // The length is in bytes, and 4 bytes make one 16-bit stereo frame, so about 44100 frames
        // are expected, within 4096.
        EXPECT_NEAR(static_cast<double>(BASS_StreamGetLength(fromFile)) / 4, 44100.0, 4096.0) << c.file;
        const Audio decoded = pullChannel(fromFile, 2, 44100);
        EXPECT_NEAR(frequency(channel(decoded, 0, 4410, 40000), 44100), 440.0, 0.5) << c.file;
        // Memory and file must decode to exactly the same samples.
        EXPECT_EQ(pullChannel(fromMemory, 2, 44100).samples, decoded.samples) << c.file;
        EXPECT_TRUE(BASS_StreamFree(fromFile));
        EXPECT_TRUE(BASS_StreamFree(fromMemory));
    }
}

TEST(ExtChannel, FailuresSetTheErrorCode) {
    TempDir dir;
    EXPECT_EQ(BASS_WMA_StreamCreateFile(0, (dir / "missing.wma").c_str(), 0, 0, VP_STREAM_DECODE), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_FILEOPEN));
    // A null path gives the same open error as a missing file.
    EXPECT_EQ(BASS_WMA_StreamCreateFile(0, nullptr, 0, 0, VP_STREAM_DECODE), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_FILEOPEN));

    std::vector<uint8_t> random(20000);
    // The fixed seed makes the random bytes the same on every run.
    std::mt19937 generator(3);
    for (auto &b : random) b = static_cast<uint8_t>(generator());
    EXPECT_EQ(BASS_WMA_StreamCreateFile(1, random.data(), 0, random.size(), VP_STREAM_DECODE), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_FILEFORM));

    // A playing channel needs an initialised device.
    std::string why;
    ASSERT_TRUE(encodeWithFfmpeg(dir / "tone.m4a", sine(440.0, 0.2), "aac", "ipod", &why)) << why;
    // tone.m4a is a valid file, so the refusal comes from flags 0 asking for a playing channel,
    // not from the data.
    EXPECT_EQ(BASS_WMA_StreamCreateFile(0, (dir / "tone.m4a").c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_INIT));
}

}  // namespace
}  // namespace velmor::test

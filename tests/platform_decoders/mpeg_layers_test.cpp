// MPEG Layer II streams (written with FFmpeg's encoder) report their own channel type and
// decode like Layer III ones.
#include <gtest/gtest.h>

#include "decoding.h"
#include "encoder.h"
#include "signal.h"

namespace velmor::test {
namespace {

TEST(MpegLayers, LayerTwoIsAnMp2Stream) {
    TempDir dir;
    const Audio tone = sine(440.0, 1.0);
    std::string why;
    if (!encodeWithFfmpeg(dir / "tone.mp2", tone, "mp2", "mp2", &why)) GTEST_SKIP() << why;
    int32_t error = -1;
    auto source = openFile(dir / "tone.mp2", VP_STREAM_ACCURATE, &error);
    ASSERT_TRUE(source) << "error " << error;
    EXPECT_EQ(source->channelType(), static_cast<uint32_t>(VP_CTYPE_STREAM_MP2));
    EXPECT_EQ(source->sampleRate(), 44100u);
    const Audio decoded = decodeAll(*source);
    EXPECT_EQ(decoded.frames(), source->lengthFrames());
    EXPECT_NEAR(frequency(channel(decoded, 0, 4410, 40000), 44100), 440.0, 0.5);

    // Seeking is sample-accurate for Layer II too.
    auto seeking = openFile(dir / "tone.mp2", VP_STREAM_ACCURATE, &error);
    ASSERT_TRUE(seeking);
    ASSERT_TRUE(seeking->seek(12345));
    const Audio after = decodeAll(*seeking, 1000);
    const std::vector<float> expected(decoded.samples.begin() + 12345 * 2, decoded.samples.begin() + (12345 + 1000) * 2);
    EXPECT_LE(largestDifference(after.samples, expected), 1e-4);
}

}  // namespace
}  // namespace velmor::test

namespace velmor::test {
namespace {

// The engine tries the core's decoders first and the ext library after them: the formats of
// the ext library must not be taken (or mistaken for MPEG audio) here.
TEST(MpegLayers, ExtendedFormatsAreLeftToTheExtLibrary) {
    TempDir dir;
    const Audio tone = sine(440.0, 0.5);
    const struct {
        const char *codec, *muxer, *file;
        int rate;
    } cases[] = {{"aac", "adts", "tone.aac", 44100}, {"aac", "ipod", "tone.m4a", 44100},
                 {"wmav2", "asf", "tone.wma", 44100}, {"ac3", "ac3", "tone.ac3", 44100},
                 {"wavpack", "wv", "tone.wv", 44100}, {"libopus", "ogg", "tone.opus", 48000}};
    for (const auto &c : cases) {
        std::string why;
        Audio audio = tone;
        audio.rate = c.rate;
        if (!encodeWithFfmpeg(dir / c.file, audio, c.codec, c.muxer, &why)) continue;
        int32_t error = -1;
        EXPECT_EQ(openFile(dir / c.file, VP_STREAM_ACCURATE, &error), nullptr) << c.file;
        EXPECT_EQ(error, VP_ERROR_FILEFORM) << c.file;
    }
}

}  // namespace
}  // namespace velmor::test

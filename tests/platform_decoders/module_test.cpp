// Modules render through libopenmpt at the asked rate, from files and memory images alike.
#include <gtest/gtest.h>

#include "decoding.h"
#include "signal.h"

namespace velmor::test {
namespace {

// Opens the bytes as an in-memory image by pointing the Input at the vector's own storage, so the
// same module can be tested without a path.
std::unique_ptr<platform::Source> openModuleImage(const std::vector<uint8_t> &bytes, uint32_t flags, uint32_t rate,
                                                  int32_t *error) {
    platform::Input input;
    input.inMemory = true;
    input.memory = bytes.data();
    input.length = bytes.size();
    return platform::openModule(input, flags, rate, error);
}

TEST(Module, TinyModuleRendersAtTheDefaultRate) {
    const auto bytes = tinyModule();
    int32_t error = -1;
    // Rate 0 leaves the rate to openModule, and the checks below expect 44100 Hz stereo back.
    auto source = openModuleImage(bytes, VP_MUSIC_CALCLEN, 0, &error);
    ASSERT_TRUE(source) << "error " << error;
    EXPECT_EQ(error, VP_OK);
    EXPECT_TRUE(source->isModule());
    EXPECT_EQ(source->channelType(), static_cast<uint32_t>(VP_CTYPE_MUSIC_MOD));
    EXPECT_EQ(source->sampleRate(), 44100u);
    EXPECT_EQ(source->channelCount(), 2u);
    const int64_t length = source->lengthFrames();
    EXPECT_GT(length, 44100);  // 64 rows at speed 6, 125 BPM: 7.68 s

    const Audio rendered = decodeAll(*source);
    // The rendered frame count must match the reported length within 2205 frames (50 ms at 44100
    // Hz).
    EXPECT_NEAR(static_cast<double>(rendered.frames()), static_cast<double>(length), 44100 * 0.05);
    EXPECT_GT(rms(channel(rendered, 0, 0, 44100)), 0.01);
}

TEST(Module, FileAndMemoryRenderAlikeAndRateIsHonoured) {
    TempDir dir;
    const auto bytes = tinyModule();
    writeBytes(dir / "tiny.mod", bytes);
    platform::Input input;
    input.path = (dir / "tiny.mod").string();
    int32_t error = -1;
    auto fromFile = platform::openModule(input, 0, 22050, &error);
    auto fromMemory = openModuleImage(bytes, 0, 22050, &error);
    ASSERT_TRUE(fromFile && fromMemory);
    EXPECT_EQ(fromFile->sampleRate(), 22050u);
    // 7.68 s at 22050 Hz is 169344 frames, allowed to be off by about 1102 frames.
    EXPECT_NEAR(static_cast<double>(fromFile->lengthFrames()), 7.68 * 22050, 22050 * 0.05);
    // The sample vectors are compared exactly, so the file path and the memory path must render
    // bit for bit alike.
    EXPECT_EQ(decodeAll(*fromFile, 22050).samples, decodeAll(*fromMemory, 22050).samples);
}

TEST(Module, SeekMovesToTheTimeAndMonoHasOneChannel) {
    const auto bytes = tinyModule();
    int32_t error = -1;
    auto source = openModuleImage(bytes, VP_SAMPLE_MONO, 0, &error);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->channelCount(), 1u);
    EXPECT_TRUE(source->isModule());
    const int64_t length = source->lengthFrames();
    // Seeks to one second before the end, so the rest should be about 44100 frames, within 10%.
    ASSERT_TRUE(source->seek(static_cast<uint64_t>(length - 44100)));
    const Audio tail = decodeAll(*source);
    EXPECT_NEAR(static_cast<double>(tail.frames()), 44100, 4410);
    // The note struck on the first row still sounds after a seek past it.
    EXPECT_GT(rms(channel(tail, 0, 0, 4410)), 0.01);
    // A target one second past the end must be refused.
    EXPECT_FALSE(source->seek(static_cast<uint64_t>(length + 44100)));
}

TEST(Module, NonModulesAndBadRatesAreRefused) {
    TempDir dir;
    ASSERT_TRUE(writeAudio(dir / "tone.wav", sine(440.0, 0.2), FileFormat::Wav16));
    platform::Input input;
    input.path = (dir / "tone.wav").string();
    int32_t error = -1;
    EXPECT_EQ(platform::openModule(input, 0, 0, &error), nullptr);
    EXPECT_EQ(error, VP_ERROR_FILEFORM);

    // A buffer of one repeated byte has no module structure and must fail as a format error.
    const std::vector<uint8_t> random(3000, 0x3C);
    EXPECT_EQ(openModuleImage(random, 0, 0, &error), nullptr);
    EXPECT_EQ(error, VP_ERROR_FILEFORM);

    const auto bytes = tinyModule();
    // The module is valid here, so the VP_ERROR_FREQ failure can only come from the out-of-range
    // rate.
    EXPECT_EQ(openModuleImage(bytes, 0, 1000000, &error), nullptr);
    EXPECT_EQ(error, VP_ERROR_FREQ);

    // Reuses the same Input with a path that was never written, which gives an open error rather
    // than a format error.
    input.path = (dir / "missing.mod").string();
    EXPECT_EQ(platform::openModule(input, 0, 0, &error), nullptr);
    EXPECT_EQ(error, VP_ERROR_FILEOPEN);
}

}  // namespace
}  // namespace velmor::test

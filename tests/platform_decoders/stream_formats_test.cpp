// Every stream format decodes to the tone it was written with, at the right length, the same
// from a file as from a memory image, and seeks to the exact frame.
#include <gtest/gtest.h>

#include "decoding.h"
#include "signal.h"

namespace velmor::test {
namespace {

using platform::Source;

struct FormatCase {
    const char *name;
    FileFormat format;
    const char *extension;
    uint32_t channelType;
    int64_t lengthSlack;    // frames the codec may add at the end (block padding)
    double seekTolerance;   // sample difference allowed between a seek and a straight decode
};

const FormatCase kFormats[] = {
    {"Wav16", FileFormat::Wav16, "wav", VP_CTYPE_STREAM_WAV, 0, 0.0},
    {"WavFloat", FileFormat::WavFloat, "wav", VP_CTYPE_STREAM_WAV, 0, 0.0},
    {"WavImaAdpcm", FileFormat::WavImaAdpcm, "wav", VP_CTYPE_STREAM_WAV, 2048, 0.0},
    {"WavAlaw", FileFormat::WavAlaw, "wav", VP_CTYPE_STREAM_WAV, 0, 0.0},
    {"WavUlaw", FileFormat::WavUlaw, "wav", VP_CTYPE_STREAM_WAV, 0, 0.0},
    {"Aiff", FileFormat::Aiff, "aiff", VP_CTYPE_STREAM_AIFF, 0, 0.0},
    {"Flac", FileFormat::Flac, "flac", VP_CTYPE_STREAM_FLAC, 0, 0.0},
    {"OggVorbis", FileFormat::OggVorbis, "ogg", VP_CTYPE_STREAM_OGG, 0, 1e-4},
    {"Mp3", FileFormat::Mp3, "mp3", VP_CTYPE_STREAM_MP3, 0, 1e-4},
};

class StreamFormat : public ::testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override {
        path_ = dir_ / (std::string("tone.") + GetParam().extension);
        if (!writeAudio(path_, tone_, GetParam().format)) GTEST_SKIP() << "libsndfile cannot write " << GetParam().name;
    }

    std::unique_ptr<Source> open(uint32_t flags = VP_STREAM_ACCURATE) {
        int32_t error = -1;
        auto source = openFile(path_, flags, &error);
        EXPECT_TRUE(source) << "error " << error;
        if (source) {
            EXPECT_EQ(error, VP_OK);
        }
        return source;
    }

    TempDir dir_;
    Audio tone_ = sine(440.0, 1.0, 44100, 2, 0.5);
    std::filesystem::path path_;
};

TEST_P(StreamFormat, DecodesTheToneAtItsLength) {
    auto source = open();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->sampleRate(), 44100u);
    EXPECT_EQ(source->channelCount(), 2u);
    EXPECT_EQ(source->channelType(), GetParam().channelType);
    EXPECT_FALSE(source->isModule());

    const int64_t length = source->lengthFrames();
    EXPECT_GE(length, tone_.frames());
    EXPECT_LE(length, tone_.frames() + GetParam().lengthSlack);

    const Audio decoded = decodeAll(*source);
    EXPECT_EQ(decoded.frames(), length);
    const auto left = channel(decoded, 0, 4410, 40000);
    EXPECT_NEAR(frequency(left, 44100), 440.0, 0.5);
    EXPECT_NEAR(peak(left), 0.5, 0.05);
    EXPECT_NEAR(frequency(channel(decoded, 1, 4410, 40000), 44100), 440.0, 0.5);
}

TEST_P(StreamFormat, MemoryImageDecodesLikeTheFile) {
    auto fromFile = open();
    ASSERT_TRUE(fromFile);
    const std::vector<uint8_t> image = readBytes(path_);
    int32_t error = -1;
    auto fromMemory = openMemory(image, VP_STREAM_ACCURATE, &error);
    ASSERT_TRUE(fromMemory) << "error " << error;
    EXPECT_EQ(fromMemory->channelType(), fromFile->channelType());
    EXPECT_EQ(fromMemory->lengthFrames(), fromFile->lengthFrames());
    EXPECT_EQ(decodeAll(*fromMemory).samples, decodeAll(*fromFile).samples);
}

TEST_P(StreamFormat, SeekLandsOnTheExactFrame) {
    auto straight = open();
    ASSERT_TRUE(straight);
    const Audio whole = decodeAll(*straight);

    auto seeking = open();
    ASSERT_TRUE(seeking);
    decodeAll(*seeking, 3000);  // seek from a position in the middle of the stream
    for (const int64_t target : {int64_t{12345}, int64_t{777}, int64_t{30001}, int64_t{0}}) {
        ASSERT_TRUE(seeking->seek(static_cast<uint64_t>(target))) << "seek to " << target;
        const Audio after = decodeAll(*seeking, 2000);
        ASSERT_EQ(after.frames(), 2000);
        const std::vector<float> expected(whole.samples.begin() + target * 2, whole.samples.begin() + (target + 2000) * 2);
        EXPECT_LE(largestDifference(after.samples, expected), GetParam().seekTolerance) << "seek to " << target;
    }
}

TEST_P(StreamFormat, SeekToTheEndEndsAndBeyondFails) {
    auto source = open();
    ASSERT_TRUE(source);
    const auto length = static_cast<uint64_t>(source->lengthFrames());
    ASSERT_TRUE(source->seek(length));
    float frame[2];
    EXPECT_EQ(source->read(frame, 1), 0);
    EXPECT_FALSE(source->seek(length + 44100));
    ASSERT_TRUE(source->seek(100));
    EXPECT_EQ(source->read(frame, 1), 1);
}

TEST_P(StreamFormat, MonoFlagAveragesTheChannels) {
    Audio split = tone_;
    for (int64_t f = 0; f < split.frames(); ++f) split.samples[static_cast<size_t>(f * 2 + 1)] = 0.0f;
    ASSERT_TRUE(writeAudio(path_, split, GetParam().format));
    auto mono = open(VP_STREAM_ACCURATE | VP_SAMPLE_MONO);
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->channelCount(), 1u);
    EXPECT_EQ(mono->channelType(), GetParam().channelType);
    const Audio decoded = decodeAll(*mono);
    const auto samples = channel(decoded, 0, 4410, 40000);
    EXPECT_NEAR(frequency(samples, 44100), 440.0, 0.5);
    EXPECT_NEAR(peak(samples), 0.25, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Formats, StreamFormat, ::testing::ValuesIn(kFormats),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StreamWindow, OffsetAndLengthSelectAStreamInsideALargerFile) {
    TempDir dir;
    const Audio tone = sine(440.0, 0.5);
    ASSERT_TRUE(writeAudio(dir / "tone.wav", tone, FileFormat::Wav16));
    const std::vector<uint8_t> wav = readBytes(dir / "tone.wav");
    std::vector<uint8_t> container(1000, 0x5A);
    container.insert(container.end(), wav.begin(), wav.end());
    container.insert(container.end(), 5000, 0xA5);
    writeBytes(dir / "container.bin", container);

    platform::Input input;
    input.path = (dir / "container.bin").string();
    input.offset = 1000;
    input.length = wav.size();
    int32_t error = -1;
    auto fromFile = platform::openStream(input, 0, &error);
    ASSERT_TRUE(fromFile) << "error " << error;
    EXPECT_EQ(fromFile->lengthFrames(), tone.frames());

    input = {};
    input.inMemory = true;
    input.memory = container.data();
    input.offset = 1000;
    input.length = wav.size();
    auto fromMemory = platform::openStream(input, 0, &error);
    ASSERT_TRUE(fromMemory) << "error " << error;
    const Audio a = decodeAll(*fromFile);
    EXPECT_EQ(a.samples, decodeAll(*fromMemory).samples);
    EXPECT_NEAR(frequency(channel(a, 0), 44100), 440.0, 0.5);
}

}  // namespace
}  // namespace velmor::test

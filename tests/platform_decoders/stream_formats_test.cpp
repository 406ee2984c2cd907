// Every stream format decodes to the tone it was written with, at the right length, the same
// from a file as from a memory image, and seeks to the exact frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "decoding.h"
#include "signal.h"

namespace velmor::test {
namespace {

using platform::Source;

// One row per format. name becomes the test suffix, and the two last fields widen the checks for
// codecs that pad or are lossy.
struct FormatCase {
    const char *name;
    FileFormat format;
    const char *extension;
    uint32_t channelType;
    int64_t lengthSlack;    // frames the codec may add at the end (block padding)
    double seekTolerance;   // sample difference allowed between a seek and a straight decode
};

// Lossless formats must seek bit-exactly (tolerance 0.0). IMA ADPCM may pad up to 2048 frames at
// the end, and Ogg Vorbis and MP3 may differ by 1e-4 after a seek.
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

// Each test gets a fresh TempDir, and SetUp writes the stereo tone there in the format under test.
class StreamFormat : public ::testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override {
        path_ = dir_ / (std::string("tone.") + GetParam().extension);
        // A format libsndfile cannot write skips the test rather than failing it.
        if (!writeAudio(path_, tone_, GetParam().format)) GTEST_SKIP() << "libsndfile cannot write " << GetParam().name;
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in void functions, so
    // callers ASSERT on the returned pointer instead.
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
    // A one-second 440 Hz stereo tone at 44100 Hz. The peak checks expect 0.5, and the mono test
    // expects half of that.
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
    // With the IMA ADPCM slack, the length may be anywhere from 44100 to 46148 frames.
    EXPECT_LE(length, tone_.frames() + GetParam().lengthSlack);

    const Audio decoded = decodeAll(*source);
    EXPECT_EQ(decoded.frames(), length);
    // The window starts 4410 frames (0.1 s) in, so codec start-up at the very beginning does not
    // affect the frequency and peak checks.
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
    // Exact equality: a memory image must decode to the very same samples as the file.
    EXPECT_EQ(decodeAll(*fromMemory).samples, decodeAll(*fromFile).samples);
}

TEST_P(StreamFormat, SeekLandsOnTheExactFrame) {
    auto straight = open();
    ASSERT_TRUE(straight);
    const Audio whole = decodeAll(*straight);

    auto seeking = open();
    ASSERT_TRUE(seeking);
    // Decodes 3000 frames first so the first seek starts from the middle of the stream and not
    // from frame 0.
    decodeAll(*seeking, 3000);  // seek from a position in the middle of the stream
    // The targets go forward, backward, forward again and then back to the start, so both seek
    // directions are tested.
    for (const int64_t target : {int64_t{12345}, int64_t{777}, int64_t{30001}, int64_t{0}}) {
        ASSERT_TRUE(seeking->seek(static_cast<uint64_t>(target))) << "seek to " << target;
        const Audio after = decodeAll(*seeking, 2000);
        ASSERT_EQ(after.frames(), 2000);
        // Samples are interleaved stereo, so frame target begins at sample target*2. For 12345
        // that is samples 24690 up to 28690.
        const std::vector<float> expected(whole.samples.begin() + target * 2, whole.samples.begin() + (target + 2000) * 2);
        EXPECT_LE(largestDifference(after.samples, expected), GetParam().seekTolerance) << "seek to " << target;
    }
}

TEST_P(StreamFormat, SeekToTheEndEndsAndBeyondFails) {
    auto source = open();
    ASSERT_TRUE(source);
    const auto length = static_cast<uint64_t>(source->lengthFrames());
    // Seeking exactly to the length is allowed, and a read there returns 0 frames.
    ASSERT_TRUE(source->seek(length));
    float frame[2];
    EXPECT_EQ(source->read(frame, 1), 0);
    EXPECT_FALSE(source->seek(length + 44100));
    // After the failed seek the source still works: a seek to frame 100 succeeds and a one-frame
    // read returns that frame.
    ASSERT_TRUE(source->seek(100));
    EXPECT_EQ(source->read(frame, 1), 1);
}

TEST_P(StreamFormat, MonoFlagAveragesTheChannels) {
    Audio split = tone_;
    // Zeroes the right channel (odd indices in the interleaved buffer) so that averaging halves
    // the amplitude.
    for (int64_t f = 0; f < split.frames(); ++f) split.samples[static_cast<size_t>(f * 2 + 1)] = 0.0f;
    // Overwrites the file SetUp wrote, before anything has opened it.
    ASSERT_TRUE(writeAudio(path_, split, GetParam().format));
    auto mono = open(VP_STREAM_ACCURATE | VP_SAMPLE_MONO);
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->channelCount(), 1u);
    EXPECT_EQ(mono->channelType(), GetParam().channelType);
    const Audio decoded = decodeAll(*mono);
    const auto samples = channel(decoded, 0, 4410, 40000);
    EXPECT_NEAR(frequency(samples, 44100), 440.0, 0.5);
    // The average of a 0.5 peak and silence gives a 0.25 peak.
    EXPECT_NEAR(peak(samples), 0.25, 0.03);
}

// Names each instance after its case, such as Formats/StreamFormat.SeekLandsOnTheExactFrame/Flac.
INSTANTIATE_TEST_SUITE_P(Formats, StreamFormat, ::testing::ValuesIn(kFormats),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StreamWindow, OffsetAndLengthSelectAStreamInsideALargerFile) {
    TempDir dir;
    const Audio tone = sine(440.0, 0.5);
    ASSERT_TRUE(writeAudio(dir / "tone.wav", tone, FileFormat::Wav16));
    const std::vector<uint8_t> wav = readBytes(dir / "tone.wav");
    // Wraps the WAV in 1000 filler bytes before it and 5000 after it, so only offset and length
    // can find it.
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
    // The trailing filler must not be counted as audio.
    EXPECT_EQ(fromFile->lengthFrames(), tone.frames());

    // Resets the Input so the path from the file case does not carry over into the memory case.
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

// MS ADPCM codes whole blocks; a file may end its data in the middle of the last one, and its
// "fact" chunk says how many samples are audio. Every one of them plays, and no more.
TEST(BlockCodec, APartialLastBlockPlaysToTheFactCount) {
    TempDir dir;
    const auto path = dir / "adpcm.wav";
    constexpr int64_t kFrames = 8352;  // 8 whole blocks of 1012 samples and 256 more
    // A mono tone at 22050 Hz, exactly kFrames long.
    ASSERT_TRUE(writeAudio(path, sine(440.0, static_cast<double>(kFrames) / 22050, 22050, 1), FileFormat::WavMsAdpcm));
    const Audio reference = readAudio(path);  // libsndfile: whole blocks, padding included
    ASSERT_GT(reference.frames(), kFrames);

    int32_t error = -1;
    auto whole = openFile(path, 0, &error);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->lengthFrames(), kFrames);
    EXPECT_EQ(decodeAll(*whole).frames(), kFrames);

    // Cut the data chunk (the last chunk) after the bytes the last samples need: a 7-byte block
    // header holding two samples, then two samples a byte.
    std::vector<uint8_t> bytes = readBytes(path);
    // Finds the data chunk id, and the ASSERT below fails if it is missing.
    const auto dataAt = static_cast<size_t>(std::search(bytes.begin(), bytes.end(), "data", "data" + 4) - bytes.begin());
    ASSERT_LT(dataAt, bytes.size());
    // Little-endian fields of the fmt chunk: block align at bytes 32–33 and samples per block at
    // 38–39.
    const uint32_t blockAlign = bytes[32] | bytes[33] << 8;
    const uint32_t perBlock = bytes[38] | bytes[39] << 8;
    const uint32_t lastSamples = static_cast<uint32_t>(kFrames % perBlock);
    // With 1012 samples per block: lastSamples = 8352 % 1012 = 256, so dataSize = 8 * blockAlign +
    // 7 + (256 - 2 + 1) / 2 = 8 * blockAlign + 134.
    const uint32_t dataSize = static_cast<uint32_t>(kFrames / perBlock) * blockAlign + 7 + (lastSamples - 2 + 1) / 2;
    // Keeps the 8-byte chunk header plus dataSize bytes and drops the rest of the last block.
    bytes.resize(dataAt + 8 + dataSize);
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    // The data chunk size and the RIFF size (file size minus 8) must match the cut, or the file
    // would claim bytes it no longer has.
    put32(dataAt + 4, dataSize);
    put32(4, static_cast<uint32_t>(bytes.size() - 8));
    writeBytes(path, bytes);

    auto cut = openFile(path, 0, &error);
    ASSERT_TRUE(cut) << "error " << error;
    EXPECT_EQ(cut->lengthFrames(), kFrames);
    const Audio decoded = decodeAll(*cut);
    ASSERT_EQ(decoded.frames(), kFrames);
    // The cut file must still decode within 1e-6 of libsndfile's reading of the whole file.
    EXPECT_LT(largestDifference(decoded.samples, reference.samples), 1e-6);
    EXPECT_TRUE(cut->seek(kFrames - 10));
    // Seeking 10 frames before the end leaves exactly 10 frames, none from the missing padding.
    EXPECT_EQ(decodeAll(*cut).frames(), 10);
}

}  // namespace
}  // namespace velmor::test

// Input that is missing, empty, cut off, random or of an unsupported kind fails with a clear
// error (or plays what is valid), never crashes and never leaks (run under the sanitizers).
#include <gtest/gtest.h>

#include <random>

#include "decoding.h"

namespace velmor::test {
namespace {

// Keeps the low eight bits of each Mersenne Twister draw; the same seed and size always give the
// same bytes, so a failing case can be rerun from the printed seed.
std::vector<uint8_t> randomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(size);
    for (auto &b : bytes) b = static_cast<uint8_t>(generator());
    return bytes;
}

// Appends the low `size` bytes of `value`, least significant first: value 0x1234 with size 2
// pushes 0x34 then 0x12.
void putLe(std::vector<uint8_t> &bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A well-formed RIFF WAVE whose format tag names a codec nobody decodes here.
std::vector<uint8_t> wavWithCodec(uint16_t formatTag) {
    std::vector<uint8_t> w = {'R', 'I', 'F', 'F'};
    // RIFF size counts everything after this field: "WAVE" (4) + fmt chunk (24) + data header (8)
    // = 36, plus the 4000 data bytes.
    putLe(w, 36 + 4000, 4);
    for (char c : std::string("WAVEfmt ")) w.push_back(static_cast<uint8_t>(c));
    putLe(w, 16, 4);
    putLe(w, formatTag, 2);
    putLe(w, 2, 2);
    // 2 channels of 16 bits give a block align of 4 and a byte rate of 44100 × 4 = 176400.
    putLe(w, 44100, 4);
    putLe(w, 44100 * 4, 4);
    putLe(w, 4, 2);
    putLe(w, 16, 2);
    for (char c : std::string("data")) w.push_back(static_cast<uint8_t>(c));
    putLe(w, 4000, 4);
    // 4000 bytes of 0x11 are 1000 stereo 16-bit frames, so with tag 1 the image is complete PCM.
    w.resize(w.size() + 4000, 0x11);
    return w;
}

// One image that must be refused: a label printed on failure, the bytes, and the error code
// expected from openMemory.
struct ErrorCase {
    const char *name;
    std::vector<uint8_t> bytes;
    int32_t error;
};

TEST(BadInput, UnusableImagesFailWithTheirError) {
    // An Ogg-looking image that carries an "OpusHead" string in place of a Vorbis header,
    // zero-padded to 200 bytes.
    std::vector<uint8_t> oggOpus = {'O', 'g', 'g', 'S', 0, 2};
    oggOpus.resize(28, 0);
    for (char c : std::string("OpusHead")) oggOpus.push_back(static_cast<uint8_t>(c));
    oggOpus.resize(200, 0);
    // Cutting this PCM image at 20 bytes stops right before the format tag at bytes 20–21.
    const std::vector<uint8_t> pcmWav = wavWithCodec(1);
    // Only the unknown-codec WAV expects VP_ERROR_FORMAT, since it is recognised as WAV but cannot
    // be decoded; every other entry expects VP_ERROR_FILEFORM.
    const ErrorCase cases[] = {
        {"module", tinyModule(), VP_ERROR_FILEFORM},
        {"one byte", {0xFF}, VP_ERROR_FILEFORM},
        {"wav header only", std::vector<uint8_t>(pcmWav.begin(), pcmWav.begin() + 20), VP_ERROR_FILEFORM},
        {"ogg that is not vorbis", oggOpus, VP_ERROR_FILEFORM},
        {"wav of an unknown codec", wavWithCodec(0x1234), VP_ERROR_FORMAT},
        {"text", std::vector<uint8_t>(4000, 'a'), VP_ERROR_FILEFORM},
    };
    for (const auto &c : cases) {
        // Starts at -1 so a path that returns null without writing the error fails the comparison.
        int32_t error = -1;
        EXPECT_EQ(openMemory(c.bytes, 0, &error), nullptr) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(BadInput, RandomBytesAreNotRecognised) {
    // 30 seeds × 3 sizes = 90 random images, each expected to be refused as an unknown file form.
    for (unsigned seed = 1; seed <= 30; ++seed) {
        for (size_t size : {size_t{64}, size_t{5000}, size_t{200000}}) {
            const auto bytes = randomBytes(size, seed);
            int32_t error = -1;
            EXPECT_EQ(openMemory(bytes, VP_STREAM_ACCURATE, &error), nullptr) << "seed " << seed << " size " << size;
            EXPECT_EQ(error, VP_ERROR_FILEFORM);
        }
    }
}

TEST(BadInput, MissingEmptyAndOutOfRangeSourcesFail) {
    TempDir dir;
    int32_t error = -1;
    // A missing file and a directory both fail at open time, not at format detection.
    EXPECT_EQ(openFile(dir / "missing.wav", 0, &error), nullptr);
    EXPECT_EQ(error, VP_ERROR_FILEOPEN);
    EXPECT_EQ(openFile(dir.path(), 0, &error), nullptr);
    EXPECT_EQ(error, VP_ERROR_FILEOPEN);

    // A zero-length file opens but holds nothing recognisable, giving FILEFORM, like the empty
    // memory image.
    writeBytes(dir / "empty.mp3", {});
    EXPECT_EQ(openFile(dir / "empty.mp3", 0, &error), nullptr);
    EXPECT_EQ(error, VP_ERROR_FILEFORM);

    const std::vector<uint8_t> none;
    EXPECT_EQ(openMemory(none, 0, &error), nullptr);
    EXPECT_EQ(error, VP_ERROR_FILEFORM);

    // Only `inMemory` and a length of 100 are set, never `memory`; this is expected to fail as
    // FILEOPEN.
    platform::Input nullImage;
    nullImage.inMemory = true;
    nullImage.length = 100;
    EXPECT_EQ(platform::openStream(nullImage, 0, &error), nullptr);
    EXPECT_EQ(error, VP_ERROR_FILEOPEN);

    ASSERT_TRUE(writeAudio(dir / "tone.wav", sine(440.0, 0.1), FileFormat::Wav16));
    platform::Input pastTheEnd;
    pastTheEnd.path = (dir / "tone.wav").string();
    // An offset of 1 << 30 = 1073741824 bytes is far past a 0.1 s tone file.
    pastTheEnd.offset = 1u << 30;
    EXPECT_EQ(platform::openStream(pastTheEnd, 0, &error), nullptr);
    EXPECT_EQ(error, VP_ERROR_FILEOPEN);
}

// Cuts each format at many points: every cut either fails to open with an error or decodes
// to its end without reading past what it announced.
class TruncatedFile : public ::testing::TestWithParam<FileFormat> {};

TEST_P(TruncatedFile, FailsCleanlyOrPlaysWhatIsThere) {
    TempDir dir;
    // Formats the writer cannot produce are skipped, not failed.
    if (!writeAudio(dir / "tone", sine(440.0, 0.5), GetParam())) GTEST_SKIP() << "format not writable";
    const std::vector<uint8_t> whole = readBytes(dir / "tone");
    // The small fixed cuts fall inside headers and the fractions fall inside the audio; std::min
    // caps any fixed cut larger than a short file.
    for (size_t cut : {size_t{4}, size_t{12}, size_t{40}, size_t{100}, size_t{700}, whole.size() / 3,
                       whole.size() / 2, whole.size() - 1}) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(std::min(cut, whole.size())));
        int32_t error = -1;
        auto source = openMemory(part, VP_STREAM_ACCURATE, &error);
        if (!source) {
            // A refused cut must report a real error, not VP_OK.
            EXPECT_NE(error, VP_OK) << "cut at " << cut;
            continue;
        }
        const Audio decoded = decodeAll(*source);
        // A negative length means unknown, and only a known length bounds the decoded frame count.
        if (source->lengthFrames() >= 0) {
            EXPECT_LE(decoded.frames(), source->lengthFrames()) << "cut at " << cut;
        }
        // Rewinds and decodes up to 1000 frames to exercise seeking on the cut image.
        source->seek(0);
        decodeAll(*source, 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, TruncatedFile,
                         ::testing::Values(FileFormat::Wav16, FileFormat::WavImaAdpcm, FileFormat::Flac,
                                           FileFormat::OggVorbis, FileFormat::Mp3, FileFormat::Aiff));

TEST(BadInput, CorruptedMiddleStillDecodesToTheEnd) {
    TempDir dir;
    for (auto format : {FileFormat::Mp3, FileFormat::OggVorbis, FileFormat::Flac}) {
        if (!writeAudio(dir / "tone", sine(440.0, 3.0), format)) continue;
        // Noise over a fifth of the audio, well past the headers.
        std::vector<uint8_t> bytes = readBytes(dir / "tone");
        // Fixed seed 7; the noise is a fifth of the file and starts at its midpoint, covering
        // bytes 1/2 to 7/10.
        const auto noise = randomBytes(bytes.size() / 5, 7);
        std::copy(noise.begin(), noise.end(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
        int32_t error = -1;
        // The headers are intact, so opening must succeed; decodeAll only has to return, and its
        // content is not checked.
        auto source = openMemory(bytes, VP_STREAM_ACCURATE, &error);
        ASSERT_TRUE(source) << "format " << static_cast<int>(format) << " error " << error;
        decodeAll(*source);
    }
}

}  // namespace
}  // namespace velmor::test

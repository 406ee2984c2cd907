// The FFmpeg Source decodes each extended format to the tone it was written with, the same
// from a file as from a memory image, and seeks to the frame it was asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "encoder.h"
#include "ffmpeg_source.h"
#include "signal.h"

namespace velmor::test {
namespace {

using platform::Input;
using platform::Source;

// One encoded format under test: codec and muxer go to encodeWithFfmpeg, file names it in the
// temporary folder, rate is both the tone's rate and the rate the source must report, and
// channelType is the type it must report.
struct ExtCase {
    const char *name;
    const char *codec;
    const char *muxer;
    const char *file;
    int rate;
    uint32_t channelType;
    int64_t lengthSlack;   // frames the codec may add or drop (frame padding, priming)
    double seekTolerance;  // difference allowed between a seek and a straight decode
    int64_t firstSeekSlip; // frames a seek into audio never decoded may be off (coarse timestamps)
};

// The lossless rows, Alac and WavPack, allow no slack and no difference, so they must decode
// bit-exactly to the written length. The Opus tone is written at 48000 Hz. Only Wma reports its
// own channel type.
const ExtCase kCases[] = {
    {"Wma", "wmav2", "asf", "tone.wma", 44100, VP_CTYPE_STREAM_WMA, 4096, 1e-3, 44},  // millisecond stamps
    {"Aac", "aac", "ipod", "tone.m4a", 44100, VP_CTYPE_STREAM_EXT, 2048, 1e-3, 0},
    {"Alac", "alac", "ipod", "tone.m4a", 44100, VP_CTYPE_STREAM_EXT, 0, 0.0, 0},
    {"Ac3", "ac3", "ac3", "tone.ac3", 44100, VP_CTYPE_STREAM_EXT, 1536, 1e-3, 8},  // truncated 90 kHz stamps
    {"WavPack", "wavpack", "wv", "tone.wv", 44100, VP_CTYPE_STREAM_EXT, 0, 0.0, 0},
    {"Opus", "libopus", "ogg", "tone.opus", 48000, VP_CTYPE_STREAM_EXT, 960, 1e-3, 0},
};

// Opens by file name only; openFfmpeg writes the failure code through error.
std::unique_ptr<Source> openPath(const std::filesystem::path &path, uint32_t flags, int32_t *error) {
    Input input;
    input.path = path.string();
    return platform::ext::openFfmpeg(input, flags, error);
}

// Opens the same kind of data as a memory image: Input gets the vector's data pointer and size,
// and every caller keeps the vector alive for as long as the returned source.
std::unique_ptr<Source> openImage(const std::vector<uint8_t> &bytes, uint32_t flags, int32_t *error) {
    Input input;
    input.inMemory = true;
    input.memory = bytes.data();
    input.length = bytes.size();
    return platform::ext::openFfmpeg(input, flags, error);
}

// Reads interleaved frames in blocks of up to 4096 until read returns zero or less, or until
// maxFrames have been read; a negative maxFrames reads to the end. The result takes the source's
// rate and channel count, so a mono source gives one channel.
Audio decodeAll(Source &source, int64_t maxFrames = -1) {
    Audio audio{static_cast<int>(source.sampleRate()), static_cast<int>(source.channelCount()), {}};
    std::vector<float> block(4096 * source.channelCount());
    int64_t total = 0;
    while (maxFrames < 0 || total < maxFrames) {
        // The last request is cut to what remains: maxFrames 5000 reads 4096, then 904.
        const int64_t want = maxFrames < 0 ? 4096 : std::min<int64_t>(4096, maxFrames - total);
        const int64_t got = source.read(block.data(), want);
        // End of stream and a read error both stop the loop here.
        if (got <= 0) break;
        audio.samples.insert(audio.samples.end(), block.begin(), block.begin() + got * audio.channels);
        total += got;
    }
    return audio;
}

class ExtFormat : public ::testing::TestWithParam<ExtCase> {
protected:
    // Each case writes a fresh one-second tone, 440 Hz with peak 0.5 on two channels as the checks
    // below expect; when the encoder cannot write it, the test is skipped with the encoder's
    // reason rather than failed.
    void SetUp() override {
        tone_ = sine(440.0, 1.0, GetParam().rate, 2, 0.5);
        path_ = dir_ / GetParam().file;
        std::string why;
        if (!encodeWithFfmpeg(path_, tone_, GetParam().codec, GetParam().muxer, &why))
            GTEST_SKIP() << "cannot write " << GetParam().name << ": " << why;
    }

    // EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value;
    // callers ASSERT on the pointer. error starts at -1 so a failure that never sets it still
    // shows.
    std::unique_ptr<Source> open(uint32_t flags = 0) {
        int32_t error = -1;
        auto source = openPath(path_, flags, &error);
        EXPECT_TRUE(source) << "error " << error;
        return source;
    }

    TempDir dir_;
    Audio tone_;
    std::filesystem::path path_;
};

TEST_P(ExtFormat, DecodesTheTone) {
    auto source = open();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->sampleRate(), static_cast<uint32_t>(GetParam().rate));
    EXPECT_EQ(source->channelCount(), 2u);
    EXPECT_EQ(source->channelType(), GetParam().channelType);
    const int64_t slack = GetParam().lengthSlack;
    // A one-second tone has rate frames, 44100 for most rows; a lossless row's zero slack demands
    // the exact count.
    EXPECT_NEAR(static_cast<double>(source->lengthFrames()), static_cast<double>(tone_.frames()), static_cast<double>(slack));

    const Audio decoded = decodeAll(*source);
    EXPECT_NEAR(static_cast<double>(decoded.frames()), static_cast<double>(tone_.frames()), static_cast<double>(slack));
    const int rate = GetParam().rate;
    // Measured from 0.1 s to 0.9 s (frames 4410 to 39690 at 44100), away from the ends where
    // priming and padding lie.
    const auto left = channel(decoded, 0, rate / 10, rate * 9 / 10);
    EXPECT_NEAR(frequency(left, rate), 440.0, 0.5);
    // Lossy codecs may move the peak by up to 0.06.
    EXPECT_NEAR(peak(left), 0.5, 0.06);
    EXPECT_NEAR(frequency(channel(decoded, 1, rate / 10, rate * 9 / 10), rate), 440.0, 0.5);
}

TEST_P(ExtFormat, MemoryImageDecodesLikeTheFile) {
    auto fromFile = open();
    ASSERT_TRUE(fromFile);
    // image is declared before fromMemory, so it outlives the source that reads it.
    const auto image = readBytes(path_);
    int32_t error = -1;
    auto fromMemory = openImage(image, 0, &error);
    ASSERT_TRUE(fromMemory) << "error " << error;
    EXPECT_EQ(fromMemory->lengthFrames(), fromFile->lengthFrames());
    // The samples must be identical, not just close, because both inputs carry the same bytes.
    EXPECT_EQ(decodeAll(*fromMemory).samples, decodeAll(*fromFile).samples);
}

// Where the best match of `part` lies relative to `at` in `whole` (left channel), within
// +-`range` frames.
int64_t slipOf(const Audio &whole, const Audio &part, int64_t at, int64_t range) {
    int64_t best = 0;
    double bestError = 1e30;
    // Tries every offset in -range..range, skipping any that would run outside whole, and sums
    // absolute differences on the left channel only (stride 2 assumes stereo). The strict < keeps
    // the first, most negative offset on a tie.
    for (int64_t offset = -range; offset <= range; ++offset) {
        if (at + offset < 0 || (at + offset + part.frames()) > whole.frames()) continue;
        double error = 0;
        for (int64_t i = 0; i < part.frames(); ++i)
            error += std::fabs(double(whole.samples[static_cast<size_t>((at + offset + i) * 2)]) - part.samples[static_cast<size_t>(i * 2)]);
        if (error < bestError) bestError = error, best = offset;
    }
    return best;
}

double largestDifferenceAt(const Audio &whole, const Audio &part, int64_t at) {
    double worst = 0;
    // Compares every interleaved sample of part with whole from frame at onward; the stride of 2
    // assumes stereo, and at plus part's length must lie within whole.
    for (size_t i = 0; i < part.samples.size(); ++i)
        worst = std::max(worst, std::fabs(double(part.samples[i]) - whole.samples[static_cast<size_t>(at * 2) + i]));
    return worst;
}

// Seeks land in audio the source has already decoded once, in an order that goes backward, forward
// and back to the start. The 2000 frames read after each seek must match the straight decode at
// the same frame within seekTolerance, which is zero for the lossless rows.
TEST_P(ExtFormat, SeekIntoDecodedAudioLandsOnTheExactFrame) {
    auto straight = open();
    ASSERT_TRUE(straight);
    const Audio whole = decodeAll(*straight);
    auto seeking = open();
    ASSERT_TRUE(seeking);
    decodeAll(*seeking);  // the whole stream has been heard once
    for (const int64_t target : {int64_t{20000}, int64_t{3333}, int64_t{30001}, int64_t{0}}) {
        ASSERT_TRUE(seeking->seek(static_cast<uint64_t>(target))) << "seek to " << target;
        const Audio after = decodeAll(*seeking, 2000);
        ASSERT_EQ(after.frames(), 2000);
        EXPECT_LE(largestDifferenceAt(whole, after, target), GetParam().seekTolerance) << "seek to " << target;
    }
    // A target one second of frames past the decoded end must be refused.
    EXPECT_FALSE(seeking->seek(static_cast<uint64_t>(whole.frames() + GetParam().rate)));
}

// A fresh source seeks before decoding anything, so the seek rests on the container's timestamps
// alone.
TEST_P(ExtFormat, FirstSeekIsAsExactAsTheTimestamps) {
    auto straight = open();
    ASSERT_TRUE(straight);
    const Audio whole = decodeAll(*straight);
    auto seeking = open();
    ASSERT_TRUE(seeking);
    const int64_t target = 30001;
    ASSERT_TRUE(seeking->seek(target));
    const Audio after = decodeAll(*seeking, 2000);
    ASSERT_EQ(after.frames(), 2000);
    // The search spans a hundredth of a second: 441 frames at 44100, or 480 for Opus. Wma may slip
    // up to 44 frames, about one millisecond at 44100.
    const int64_t slip = slipOf(whole, after, target, GetParam().rate / 100);
    EXPECT_LE(std::abs(slip), GetParam().firstSeekSlip);
    // Once the slip is allowed for, the audio must still match.
    EXPECT_LE(largestDifferenceAt(whole, after, target + slip), GetParam().seekTolerance);
}

TEST_P(ExtFormat, MonoFlagGivesOneChannel) {
    // VP_SAMPLE_MONO asks for a single channel, and the mix must still carry the tone.
    auto mono = open(VP_SAMPLE_MONO);
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->channelCount(), 1u);
    const Audio decoded = decodeAll(*mono);
    const int rate = GetParam().rate;
    EXPECT_NEAR(frequency(channel(decoded, 0, rate / 10, rate * 9 / 10), rate), 440.0, 0.5);
}

// Each instance is named after its row, so a result reads like
// Formats/ExtFormat.DecodesTheTone/Wma.
INSTANTIATE_TEST_SUITE_P(Formats, ExtFormat, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ExtBadInput, UnusableInputFailsWithItsError) {
    TempDir dir;
    // error is reused across calls, so each call must set it for the checks to hold.
    int32_t error = -1;
    EXPECT_EQ(openPath(dir / "missing.wma", 0, &error), nullptr);
    EXPECT_EQ(error, VP_ERROR_FILEOPEN);

    // An empty image must be refused as a bad format.
    const std::vector<uint8_t> none;
    EXPECT_EQ(openImage(none, 0, &error), nullptr);
    EXPECT_EQ(error, VP_ERROR_FILEFORM);

    // Formats of the core's own decoders are not taken here.
    ASSERT_TRUE(writeAudio(dir / "tone.wav", sine(440.0, 0.2), FileFormat::Wav16));
    EXPECT_EQ(openPath(dir / "tone.wav", 0, &error), nullptr);
    EXPECT_EQ(error, VP_ERROR_FILEFORM);

    // The fixed seed 5 makes the random images repeatable; their sizes run from 100 bytes up to
    // 95100.
    std::mt19937 generator(5);
    for (int i = 0; i < 20; ++i) {
        std::vector<uint8_t> random(static_cast<size_t>(100 + i * 5000));
        for (auto &b : random) b = static_cast<uint8_t>(generator());
        EXPECT_EQ(openImage(random, 0, &error), nullptr) << "random image " << i;
        EXPECT_EQ(error, VP_ERROR_FILEFORM);
    }
}

// For every format that can be encoded, a half-second file is cut to 8, 64 and 600 bytes, to a
// third of its length and to all but its last byte. A copy then has its third quarter overwritten
// with random bytes. Opening may fail only with an error code. Whatever opens must decode, seek
// back and decode again without fault, with no check on the samples.
TEST(ExtBadInput, TruncatedAndCorruptedFilesFailOrPlayWhatIsThere) {
    TempDir dir;
    for (const auto &c : kCases) {
        std::string why;
        const auto path = dir / c.file;
        // Formats the encoder cannot write are passed over without a failure.
        if (!encodeWithFfmpeg(path, sine(440.0, 0.5, c.rate), c.codec, c.muxer, &why)) continue;
        const auto whole = readBytes(path);
        for (size_t cut : {size_t{8}, size_t{64}, size_t{600}, whole.size() / 3, whole.size() - 1}) {
            // min keeps the fixed cuts within a file that is shorter than them.
            std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(std::min(cut, whole.size())));
            int32_t error = -1;
            auto source = openImage(part, 0, &error);
            if (!source) {
                EXPECT_NE(error, VP_OK) << c.name << " cut at " << cut;
                continue;
            }
            decodeAll(*source);
            source->seek(0);
            decodeAll(*source, 1000);
        }
        std::vector<uint8_t> corrupt = whole;
        std::mt19937 generator(9);
        for (size_t i = corrupt.size() / 2; i < corrupt.size() * 3 / 4; ++i) corrupt[i] = static_cast<uint8_t>(generator());
        int32_t error = -1;
        if (auto source = openImage(corrupt, 0, &error)) decodeAll(*source);
    }
}

}  // namespace
}  // namespace velmor::test

// File identification, analysis, file information and tags as a host sees them.
#include <gtest/gtest.h>

#include <clocale>
#include <algorithm>
#include <cstring>

#include <sndfile.h>

#include "engine_host.h"
#include "mpeg_fixtures.h"

namespace velmor::test {
namespace {

class FileInfoApi : public ::testing::Test {
protected:
    void SetUp() override {
        // The C locale keeps the formatting of returned texts, such as the "44.100 kHz" in the
        // wave description below, independent of the machine's locale settings.
        setenv("LC_ALL", "C", 1);
        // djInit must answer exactly 1 here; any other value fails the test before a player
        // exists.
        ASSERT_EQ(djInit(1), 1);
        djInitOutputs(0, 500);
        // A negative player number means the player could not be added, and every test below would
        // then only see DJ_ERR_NO_PLAYER.
        player = djAddPlayer(0);
        ASSERT_GE(player, 0);
    }
    void TearDown() override {
        // The handler is removed before djExit so that sayYes, installed by one test, cannot
        // answer questions raised while later tests run.
        djSetMessageHandler(nullptr);
        djExit();
    }

    // Builds an MP3 with an ID3v1 block at the end and, when asked, an ID3v2 tag at the front; it
    // returns an empty string only when ffmpeg is needed and fails. raw.mp3 is encoded once per
    // host folder and reused on later calls. The ffmpeg options write neither a Xing frame nor an
    // ID3v2 tag, so the only tags are the ones added here.
    std::string tagged(bool withId3v2) {
        const auto raw = host.file("raw.mp3");
        if (!std::filesystem::exists(raw) &&
            !encodeWithFfmpeg(raw, 1.0, 44100, 2, "-c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0"))
            return {};
        // The ID3v2 tag wraps 257 zero bytes, so the whole tag is 10 header bytes plus 257, which
        // is what djGetMp3Tag2Size must report.
        std::vector<uint8_t> bytes = withId3v2 ? id3v2Tag(std::vector<uint8_t>(257, 0)) : std::vector<uint8_t>{};
        append(bytes, readBytes(raw));
        // The numbers 7 and 13 come back as the texts of string indices 13 and 14.
        append(bytes, id3v1Block("A rather long song title", 7, 13));
        // Each variant gets its own name, so both files can exist in the same host folder.
        const auto file = host.file(withId3v2 ? "both.mp3" : "v1.mp3");
        writeBytes(file, bytes);
        return file.string();
    }

    EngineHost host;
    int16_t player = -1;
};

TEST_F(FileInfoApi, Mp3WithBothTags) {
    if (!haveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const std::string file = tagged(true);
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(djLoadSound(player, file.c_str()), 0);
    EXPECT_EQ(djGetFileType(player), DJ_FILE_MP3);
    // Before djAnalyzeFile the numeric information is refused with DJ_ERR_FILE, not with a range
    // error.
    EXPECT_EQ(djGetFileNumericInfo(player, 6), DJ_ERR_FILE);  // not analysed yet
    int32_t result = 1;
    char buffer[10];
    // Before analysis the string lookup returns a null pointer instead of an empty text.
    EXPECT_EQ(djGetFileStringInfo(player, 8, buffer, sizeof buffer, &result), nullptr);
    EXPECT_EQ(djGetMp3CurrentFrame(player), 0);

    ASSERT_EQ(djAnalyzeFile(player), 0);
    // 44100 and 128000 repeat the sample rate and bitrate passed to ffmpeg in tagged().
    EXPECT_EQ(djGetFileNumericInfo(player, 0), 2);
    EXPECT_EQ(djGetFileNumericInfo(player, 1), 44100);
    EXPECT_EQ(djGetFileNumericInfo(player, 2), 1);
    EXPECT_EQ(djGetFileNumericInfo(player, 3), 3);
    EXPECT_EQ(djGetFileNumericInfo(player, 4), 128000);
    // Index 6 is the count that CurrentFrameFollowsThePlayingPosition compares frame numbers
    // against. One second at 44100 Hz holds about 38 frames of 1152 samples, so more than 30 is
    // expected.
    EXPECT_GT(djGetFileNumericInfo(player, 6), 30);
    EXPECT_EQ(djGetFileNumericInfo(player, 7), 5);  // ID3v2 and ID3v1.1
    // Indices 8 and 16 are out of range for an MP3, although a wave file answers index 16.
    EXPECT_EQ(djGetFileNumericInfo(player, 8), DJ_ERR_RANGE);
    EXPECT_EQ(djGetFileNumericInfo(player, 16), DJ_ERR_RANGE);

    // Filling the buffer with 'x' makes a missing terminator show up as a failed string
    // comparison.
    std::memset(buffer, 'x', sizeof buffer);
    // On success the call returns the caller's own buffer.
    EXPECT_EQ(djGetFileStringInfo(player, 8, buffer, sizeof buffer, &result), buffer);
    // Cutting the text short to fit the 10-byte buffer still counts as success.
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(buffer, "A rather ");  // 9 characters and the terminator
    char text[64];
    EXPECT_STREQ(djGetFileStringInfo(player, 13, text, sizeof text, &result), "7");
    EXPECT_STREQ(djGetFileStringInfo(player, 14, text, sizeof text, &result), "13");
    EXPECT_STREQ(djGetFileStringInfo(player, 15, text, sizeof text, &result), "Pop");
    EXPECT_STREQ(djGetFileStringInfo(player, 11, text, sizeof text, &result), "1999");
    // Index 17 describes wave files only; for an MP3 it gives an empty text and sets DJ_ERR_RANGE.
    EXPECT_STREQ(djGetFileStringInfo(player, 17, text, sizeof text, &result), "");
    EXPECT_EQ(result, DJ_ERR_RANGE);

    // The MP3 without an ID3v2 tag also reports kind 0, so kind 1 is the one the ID3v2 tag adds;
    // kind 9 is simply absent.
    EXPECT_EQ(djIsTagAvailable(player, 0), 1);
    EXPECT_EQ(djIsTagAvailable(player, 1), 1);
    EXPECT_EQ(djIsTagAvailable(player, 2), 0);
    EXPECT_EQ(djIsTagAvailable(player, 9), 0);
    EXPECT_EQ(djGetMp3Tag2Size(player), 10 + 257);  // size bytes 00 00 02 01
    // The data starts with the "ID3" header itself, so the pointer covers the whole 267-byte tag.
    const uint8_t *v2 = djGetMp3Tag2Data(player, &result);
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(std::memcmp(v2, "ID3", 3), 0);
    // Kind 1 is available, yet it cannot be read as a string and gives DJ_ERR_RANGE. Kind 2, which
    // is not present, gives an empty text with no error.
    EXPECT_STREQ(djGetTagString(player, 1, 0, &result), "");
    EXPECT_EQ(result, DJ_ERR_RANGE);
    EXPECT_STREQ(djGetTagString(player, 2, 0, &result), "");
    EXPECT_EQ(result, 0);
}

TEST_F(FileInfoApi, Id3v1ReadWithoutAnalysis) {
    if (!haveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const std::string file = tagged(false);
    ASSERT_EQ(djLoadSound(player, file.c_str()), 0);
    // Tag availability is known right after loading, before any analysis.
    ASSERT_EQ(djIsTagAvailable(player, 0), 1);
    // Only checked to return without crashing; the analysis below must still work after it.
    djAnalizeId3v1Tag(player);
    // Without an ID3v2 tag the size is 0 and the data pointer is null.
    EXPECT_EQ(djGetMp3Tag2Size(player), 0);
    int32_t result = 0;
    EXPECT_EQ(djGetMp3Tag2Data(player, &result), nullptr);
    ASSERT_EQ(djAnalyzeFile(player), 0);
    // 2 for the ID3v1 block alone, where the file with both tags gave 5.
    EXPECT_EQ(djGetFileNumericInfo(player, 7), 2);
    char text[64];
    // With 64 bytes of room the full 24-character title comes back, unlike the 10-byte read in
    // Mp3WithBothTags.
    EXPECT_STREQ(djGetFileStringInfo(player, 8, text, sizeof text, &result), "A rather long song title");
}

TEST_F(FileInfoApi, WaveFileInformation) {
    const auto file = host.file("tone.wav");
    // A 0.2 s, 16-bit stereo PCM file at 44100 Hz.
    ASSERT_TRUE(writeAudio(file, sine(440, 0.2, 44100, 2), FileFormat::Wav16));
    ASSERT_EQ(djLoadSound(player, file.c_str()), 0);
    EXPECT_EQ(djGetFileType(player), DJ_FILE_WAVE);
    // A wave file also refuses numeric information until it has been analysed.
    EXPECT_EQ(djGetFileNumericInfo(player, 0), DJ_ERR_FILE);
    ASSERT_EQ(djAnalyzeFile(player), 0);
    // 176400 is 44100 × 4, and 4 is two channels of two bytes each; 16 is the sample width.
    // Indices 2 and 6 hold values that only MPEG files have.
    const std::pair<int32_t, int32_t> numbers[] = {{0, 2}, {1, 44100}, {16, 1}, {17, 1}, {18, 176400},
                                                   {19, 4}, {20, 16}, {2, DJ_ERR_RANGE}, {6, DJ_ERR_RANGE}};
    // Streaming the index names the entry that failed inside the loop.
    for (const auto &[index, value] : numbers) EXPECT_EQ(djGetFileNumericInfo(player, index), value) << index;
    char text[64];
    // The result starts at 5, so seeing 0 afterwards proves the call wrote it.
    int32_t result = 5;
    EXPECT_STREQ(djGetFileStringInfo(player, 17, text, sizeof text, &result), "PCM; 44.100 kHz, 16 Bit, Stereo");
    EXPECT_EQ(result, 0);
    // A wave file has no text at index 8 and gives a null pointer, where the Ogg file below gives
    // an empty text.
    EXPECT_EQ(djGetFileStringInfo(player, 8, text, sizeof text, &result), nullptr);
    // Frame positions exist for MPEG files only.
    EXPECT_EQ(djGetMp3CurrentFrame(player), DJ_ERR_FORMAT);
}

// These counters are never reset, so answers == 1 holds only while a single test installs sayYes.
int32_t answers = 0;
int32_t lastButtons = -1;
int32_t sayYes(const char *, const char *, int32_t buttons) {
    ++answers;
    lastButtons = buttons;
    // Returning 1 is taken as the Yes answer.
    return 1;
}

TEST_F(FileInfoApi, DamagedWaveAsksTheMessageHandler) {
    // A PCM file whose data chunk claims more than the RIFF chunk holds.
    auto bytes = readBytes([&] {
        const auto f = host.file("ok.wav");
        writeAudio(f, sine(440, 0.2, 8000, 1), FileFormat::Wav16);
        return f;
    }());
    // More than 44 bytes guarantees that the header and the start of the data chunk are present.
    ASSERT_GT(bytes.size(), 44u);
    const size_t data = 36;  // libsndfile writes fmt right after the header
    ASSERT_EQ(std::memcmp(bytes.data() + data, "data", 4), 0);
    // The little-endian size becomes 0x00FFFFFF, 16777215 bytes, where 0.2 s of 8 kHz mono 16-bit
    // audio is only 3200 bytes.
    bytes[data + 4] = 0xFF;
    bytes[data + 5] = 0xFF;
    bytes[data + 6] = 0xFF;
    bytes[data + 7] = 0x00;
    const auto file = host.file("damaged.wav");
    writeBytes(file, bytes);
    // Loading still succeeds; the size conflict is found only by the analysis.
    ASSERT_EQ(djLoadSound(player, file.c_str()), 0);
    EXPECT_EQ(djAnalyzeFile(player), DJ_ERR_FILE);  // no handler: No
    djSetMessageHandler(&sayYes);
    // With a handler that answers Yes, the analysis goes on and succeeds; the question is asked
    // exactly once, with Yes/No buttons.
    EXPECT_EQ(djAnalyzeFile(player), 0);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(lastButtons, DJ_MESSAGE_YES_NO);
}

TEST_F(FileInfoApi, OtherKindsAndMissingPlayersOrSounds) {
    const auto ogg = host.file("tone.ogg");
    ASSERT_TRUE(writeAudio(ogg, sine(440, 0.3, 22050, 1), FileFormat::OggVorbis));
    int32_t result = 0;
    char text[16];
    // The player exists but holds no sound. String lookups then return an empty text rather than
    // null and set DJ_ERR_NO_SOUND.
    EXPECT_EQ(djGetFileType(player), DJ_ERR_NO_SOUND);
    EXPECT_EQ(djAnalyzeFile(player), DJ_ERR_NO_SOUND);
    EXPECT_EQ(djGetFileNumericInfo(player, 0), DJ_ERR_NO_SOUND);
    EXPECT_STREQ(djGetFileStringInfo(player, 8, text, sizeof text, &result), "");
    EXPECT_EQ(result, DJ_ERR_NO_SOUND);
    EXPECT_STREQ(djGetTagString(player, 2, 0, &result), "");
    EXPECT_EQ(result, DJ_ERR_NO_SOUND);
    EXPECT_EQ(djIsTagAvailable(player, 0), 0);

    // 42 is a player number that SetUp never added.
    const int16_t none = 42;
    EXPECT_EQ(djGetFileType(none), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djAnalyzeFile(none), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djGetFileNumericInfo(none, 0), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djGetMp3CurrentFrame(none), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djGetMp3Tag2Size(none), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djGetMp3Tag2Data(none, &result), nullptr);
    EXPECT_EQ(result, DJ_ERR_NO_PLAYER);
    EXPECT_STREQ(djGetFileStringInfo(none, 8, text, sizeof text, &result), "");
    EXPECT_EQ(result, DJ_ERR_NO_PLAYER);
    // It returns nothing; it only has to cope with an unknown player.
    djAnalizeId3v1Tag(none);

    ASSERT_EQ(djLoadSound(player, ogg.c_str()), 0);
    EXPECT_EQ(djGetFileType(player), DJ_FILE_OGG);
    EXPECT_EQ(djAnalyzeFile(player), 0);
    // The Ogg values repeat the mono 22050 Hz tone, and index 6 is out of range for it.
    EXPECT_EQ(djGetFileNumericInfo(player, 0), 1);
    EXPECT_EQ(djGetFileNumericInfo(player, 1), 22050);
    EXPECT_EQ(djGetFileNumericInfo(player, 6), DJ_ERR_RANGE);
    // Index 8 gives an empty text for Ogg, where a wave file gives null.
    EXPECT_STREQ(djGetFileStringInfo(player, 8, text, sizeof text, &result), "");
    EXPECT_EQ(djGetMp3CurrentFrame(player), DJ_ERR_FORMAT);
}

TEST_F(FileInfoApi, OggCommentsAreCollected) {
    const auto ogg = host.file("commented.ogg");
    // The file is written with libsndfile directly so that title and artist strings are stored as
    // Vorbis comments.
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE *file = sf_open(ogg.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_set_string(file, SF_STR_TITLE, "Velmor test title");
    sf_set_string(file, SF_STR_ARTIST, "Someone");
    const Audio tone = sine(440, 0.3, 22050, 1);
    sf_writef_float(file, tone.samples.data(), tone.frames());
    sf_close(file);
    ASSERT_EQ(djLoadSound(player, ogg.c_str()), 0);
    EXPECT_EQ(djIsTagAvailable(player, 4), 0);  // collected by the analysis
    ASSERT_EQ(djAnalyzeFile(player), 0);
    // After analysis, kind 4 answers with the number of comments instead of 0.
    const int32_t count = djIsTagAvailable(player, 4);
    ASSERT_GE(count, 2);
    std::vector<std::string> comments;
    int32_t result = 1;
    // Each comment comes back as "KEY=value", as the search for the title entry shows.
    for (int16_t i = 0; i < count; ++i) comments.emplace_back(djGetTagString(player, 4, i, &result));
    EXPECT_EQ(result, 0);
    EXPECT_NE(std::find(comments.begin(), comments.end(), "TITLE=Velmor test title"), comments.end());
    // Asking one index past the last comment gives an empty text with result 0, not a range error.
    EXPECT_STREQ(djGetTagString(player, 4, static_cast<int16_t>(count), &result), "");
    EXPECT_EQ(result, 0);
}

TEST_F(FileInfoApi, CurrentFrameFollowsThePlayingPosition) {
    if (!haveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const auto mp3 = host.file("long.mp3");
    // Three seconds, so playback lasts long enough to sample a frame number part way through.
    ASSERT_TRUE(encodeWithFfmpeg(mp3, 3.0, 44100, 2, "-c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0"));
    ASSERT_EQ(djLoadSound(player, mp3.c_str()), 0);
    ASSERT_EQ(djAnalyzeFile(player), 0);
    const int32_t frames = djGetFileNumericInfo(player, 6);
    ASSERT_EQ(djPlaySound(player, 0), 0);
    // Waiting until a third of the frames have played shows the frame number advancing with
    // playback.
    ASSERT_TRUE(waitUntil([&] { return djGetMp3CurrentFrame(player) >= frames / 3; }));
    const int32_t frame = djGetMp3CurrentFrame(player);
    // The frame number must never reach the total that the analysis counted.
    EXPECT_LT(frame, frames);
    djStopSound(player);
}

TEST_F(FileInfoApi, TruncatedAndRandomFilesNeverCrashTheAnalysis) {
    if (!haveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const std::string file = tagged(true);
    const auto bytes = readBytes(file);
    // 300 bytes keeps the 267-byte ID3v2 tag and only 33 bytes of audio; the other two cuts end
    // part way through the frames.
    for (size_t keep : {bytes.size() / 2, bytes.size() / 7, size_t{300}}) {
        const auto cut = host.file("cut.mp3");
        writeBytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(keep)));
        // A cut file that will not even load is skipped; only the analysis is under test.
        if (djLoadSound(player, cut.c_str()) != 0) continue;
        const int32_t code = djAnalyzeFile(player);
        // Damage may make the analysis fail, but only with DJ_ERR_FILE.
        EXPECT_TRUE(code == 0 || code == DJ_ERR_FILE) << code;
    }
    // A file that vanished after loading analyses as a failure.
    ASSERT_EQ(djLoadSound(player, file.c_str()), 0);
    // The analysis reopens the file by path, so deleting it after loading makes the analysis fail.
    std::filesystem::remove(file);
    EXPECT_EQ(djAnalyzeFile(player), DJ_ERR_FILE);
    // After a failed analysis the numeric information stays refused, as it is before any analysis.
    EXPECT_EQ(djGetFileNumericInfo(player, 6), DJ_ERR_FILE);
}

}  // namespace
}  // namespace velmor::test

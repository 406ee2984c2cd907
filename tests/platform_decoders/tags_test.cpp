// Tag blocks come back as they lie in the file: ID3v1 and ID3v2 of MPEG streams, Ogg comments
// as a list of "KEY=value" texts.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <string>

#include "decoding.h"
#include "signal.h"

namespace velmor::test {
namespace {

// Builds an ID3v2.3 block: "ID3", version 3, revision 0, no flags, and a four-byte syncsafe size
// of seven bits a byte. Only the two low size bytes are filled, which is enough for small bodies.
std::vector<uint8_t> id3v2Block() {
    const std::string title = "Velmor tone";
    // The frame header is the id, a 4-byte size and 2 flag bytes, then an encoding byte of 0. The
    // size (title length + 1 = 12) counts the encoding byte as well as the title.
    std::vector<uint8_t> frame = {'T', 'I', 'T', '2', 0, 0, 0, static_cast<uint8_t>(title.size() + 1), 0, 0, 0};
    frame.insert(frame.end(), title.begin(), title.end());
    // The frame is 11 + 11 = 22 bytes, so bodySize is 122 and the whole block is 132 bytes.
    const size_t bodySize = frame.size() + 100;  // with padding
    std::vector<uint8_t> block = {'I', 'D', '3', 3, 0, 0, 0, 0, static_cast<uint8_t>(bodySize >> 7),
                                  static_cast<uint8_t>(bodySize & 0x7F)};
    block.insert(block.end(), frame.begin(), frame.end());
    block.resize(10 + bodySize, 0);
    return block;
}

// The 128-byte ID3v1 layout: "TAG", then title, artist and album (30 bytes each, from 3, 33 and
// 63), year at 93 and comment at 97. Byte 125 stays 0 so that byte 126 is read as a track number.
std::vector<uint8_t> id3v1Block() {
    std::vector<uint8_t> block(128, 0);
    auto put = [&](size_t at, const char *text) { std::memcpy(block.data() + at, text, std::strlen(text)); };
    put(0, "TAG");
    put(3, "Velmor tone");
    put(33, "Tester");
    put(63, "Fixtures");
    put(93, "2026");
    put(97, "comment");
    block[126] = 7;  // track
    block[127] = 17;  // genre
    return block;
}

TEST(Tags, Id3BlocksOfAnMpegStreamComeBackWhole) {
    TempDir dir;
    const Audio tone = sine(440.0, 0.5);
    if (!writeAudio(dir / "plain.mp3", tone, FileFormat::Mp3)) GTEST_SKIP() << "libsndfile cannot write MP3";
    const std::vector<uint8_t> v2 = id3v2Block(), v1 = id3v1Block();
    // The ID3v2 block goes before the MPEG frames and the ID3v1 block after them, where each kind
    // is found.
    std::vector<uint8_t> tagged = v2;
    const std::vector<uint8_t> mp3 = readBytes(dir / "plain.mp3");
    tagged.insert(tagged.end(), mp3.begin(), mp3.end());
    tagged.insert(tagged.end(), v1.begin(), v1.end());
    writeBytes(dir / "tagged.mp3", tagged);

    int32_t error = -1;
    auto plain = openFile(dir / "plain.mp3", VP_STREAM_ACCURATE, &error);
    auto source = openFile(dir / "tagged.mp3", VP_STREAM_ACCURATE, &error);
    ASSERT_TRUE(plain && source) << "error " << error;
    EXPECT_EQ(plain->tags(VP_TAG_ID3), nullptr);
    EXPECT_EQ(plain->tags(VP_TAG_ID3V2), nullptr);

    const char *block1 = source->tags(VP_TAG_ID3);
    ASSERT_NE(block1, nullptr);
    // The block must come back byte for byte, header included, not parsed.
    EXPECT_EQ(std::memcmp(block1, v1.data(), v1.size()), 0);
    const char *block2 = source->tags(VP_TAG_ID3V2);
    ASSERT_NE(block2, nullptr);
    EXPECT_EQ(std::memcmp(block2, v2.data(), v2.size()), 0);
    EXPECT_EQ(source->tags(VP_TAG_OGG), nullptr);

    // The tags are not audio: same length and samples as the untagged stream.
    EXPECT_EQ(source->lengthFrames(), plain->lengthFrames());
    // Both blocks must be skipped as non-audio, so length and samples match the untagged file
    // exactly.
    EXPECT_EQ(decodeAll(*source).samples, decodeAll(*plain).samples);
}

TEST(Tags, OggCommentsAreAListEndedByAnEmptyText) {
    TempDir dir;
    const Audio tone = sine(440.0, 0.5);
    SF_INFO info{};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE *file = sf_open((dir / "tagged.ogg").c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_set_string(file, SF_STR_TITLE, "Velmor tone");
    sf_set_string(file, SF_STR_ARTIST, "Tester");
    sf_writef_float(file, tone.samples.data(), tone.frames());
    sf_close(file);

    int32_t error = -1;
    auto source = openFile(dir / "tagged.ogg", 0, &error);
    ASSERT_TRUE(source) << "error " << error;
    const char *list = source->tags(VP_TAG_OGG);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> texts;
    // Each text ends with a NUL, and an empty text (a lone NUL) ends the list.
    for (const char *text = list; *text; text += std::strlen(text) + 1) texts.emplace_back(text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "TITLE=Velmor tone"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "ARTIST=Tester"), texts.end());
    EXPECT_EQ(source->tags(VP_TAG_ID3), nullptr);
}

TEST(Tags, StreamsWithoutTagsHaveNone) {
    TempDir dir;
    ASSERT_TRUE(writeAudio(dir / "tone.wav", sine(440.0, 0.2), FileFormat::Wav16));
    int32_t error = -1;
    auto source = openFile(dir / "tone.wav", 0, &error);
    ASSERT_TRUE(source);
    // A plain WAV has none of the six tag types, so each lookup must return null.
    for (uint32_t type : {VP_TAG_ID3, VP_TAG_ID3V2, VP_TAG_OGG, VP_TAG_HTTP, VP_TAG_ICY, VP_TAG_META})
        EXPECT_EQ(source->tags(type), nullptr) << "type " << type;
}

}  // namespace
}  // namespace velmor::test

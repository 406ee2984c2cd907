// Play-list item titles from every kind of tag: ID3v1 first, as described; where it names no
// title, ID3v2 text frames (Latin-1, UTF-16, UTF-8), Vorbis and Opus comments, FLAC comments
// and MP4 items give title, artist and album.
#include <gtest/gtest.h>

#include <sndfile.h>

#include "encoder.h"
#include "engine_host.h"

namespace velmor::test {
namespace {

const Audio &tone() {
    // Built once on first use and shared by every file the tests write.
    static const Audio audio = sine(440.0, 0.2, 44100, 2, 0.5);
    return audio;
}

// One ID3v2 text frame: id, size (synchsafe in v2.4, plain in v2.3), flags, encoding, text.
std::vector<uint8_t> textFrame(const char *id, uint8_t encoding, const std::vector<uint8_t> &text, int version) {
    // The frame starts with the four-character id.
    std::vector<uint8_t> frame(id, id + 4);
    // The size counts the encoding byte as well as the text, hence + 1.
    const uint32_t size = static_cast<uint32_t>(text.size() + 1);
    // For v2.4 each byte takes 7 bits (shifts 21, 14, 7, 0). For v2.3, shift / 7 * 8 gives 24, 16,
    // 8, 0, so the size is a plain big-endian value. Example: size 200 becomes 00 00 01 48 in v2.4
    // and 00 00 00 C8 in v2.3.
    for (int shift : {21, 14, 7, 0}) frame.push_back(static_cast<uint8_t>(version == 4 ? (size >> shift) & 0x7F : size >> (shift / 7 * 8)));
    // Two zero flag bytes, then the text encoding byte.
    frame.insert(frame.end(), {0, 0, encoding});
    frame.insert(frame.end(), text.begin(), text.end());
    return frame;
}

std::vector<uint8_t> id3v2(int version, const std::vector<std::vector<uint8_t>> &frames) {
    std::vector<uint8_t> body;
    for (const auto &frame : frames) body.insert(body.end(), frame.begin(), frame.end());
    // Header: "ID3", the major version, a zero revision and zero flags.
    std::vector<uint8_t> tag = {'I', 'D', '3', static_cast<uint8_t>(version), 0, 0};
    const uint32_t size = static_cast<uint32_t>(body.size());
    // The tag size is always synchsafe and counts the frames only, not the 10-byte header.
    for (int shift : {21, 14, 7, 0}) tag.push_back(static_cast<uint8_t>((size >> shift) & 0x7F));
    tag.insert(tag.end(), body.begin(), body.end());
    return tag;
}

std::vector<uint8_t> bytesOf(const std::string &text) { return {text.begin(), text.end()}; }

// "Ärger ♪" as UTF-16 with a little-endian byte-order mark.
std::vector<uint8_t> utf16Text() { return {0xFF, 0xFE, 0xC4, 0x00, 'r', 0, 'g', 0, 'e', 0, 'r', 0, ' ', 0, 0x6A, 0x26}; }

void prepend(const std::filesystem::path &path, const std::vector<uint8_t> &tag) {
    // The whole file is read, the tag is put in front of it, and the file is written back.
    std::vector<uint8_t> bytes = readBytes(path);
    bytes.insert(bytes.begin(), tag.begin(), tag.end());
    writeBytes(path, bytes);
}

bool writeWithComments(const std::filesystem::path &path, FileFormat format) {
    // The file is written a second time below; sf_open in write mode replaces what writeAudio
    // produced.
    if (!writeAudio(path, tone(), format)) return false;
    // libsndfile writes its strings as the file's comments when it writes the file.
    SF_INFO info{};
    info.samplerate = tone().rate;
    info.channels = tone().channels;
    // Any format other than FLAC is written as Ogg Vorbis, and FLAC as 16-bit PCM.
    info.format = format == FileFormat::Flac ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16 : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    sf_set_string(file, SF_STR_TITLE, "Comment Title");
    sf_set_string(file, SF_STR_ARTIST, "Comment Artist");
    sf_set_string(file, SF_STR_ALBUM, "Comment Album");
    // Succeeds only when every frame of the tone was written.
    const bool written = sf_writef_float(file, tone().samples.data(), tone().frames()) == tone().frames();
    sf_close(file);
    return written;
}

struct Expected {
    // The expected texts of item kinds 10, 11 and 12 for one file.
    std::string file, title, artist, album;
};

class Titles : public OnePlayerTest {
protected:
    std::string itemText(int16_t item, int16_t kind) {
        int32_t result = 7;
        // The titles are read with the old getter, which serves kinds 10 to 12.
        const char *text = djPlayListGetItemStringOld(player, item, kind, &result);
        EXPECT_EQ(result, 0);
        return text;
    }
};

TEST_F(Titles, ItemTextsComeFromEveryKindOfTag) {
    std::vector<Expected> cases;
    const auto v23 = host.file("v23.mp3");
    ASSERT_TRUE(writeAudio(v23, tone(), FileFormat::Mp3));
    // v2.3 frames: a Latin-1 title ending in byte E9, a UTF-16 artist and a Latin-1 album.
    prepend(v23, id3v2(3, {textFrame("TIT2", 0, {'C', 'a', 'f', 0xE9}, 3), textFrame("TPE1", 1, utf16Text(), 3),
                           textFrame("TALB", 0, bytesOf("Latin Album"), 3)}));
    // Every text comes back as UTF-8: the Latin-1 E9 becomes C3 A9, and the UTF-16 artist is
    // converted as well.
    cases.push_back({v23.string(), "Caf\xC3\xA9", "\xC3\x84rger \xE2\x99\xAA", "Latin Album"});

    const auto v24 = host.file("v24.mp3");
    ASSERT_TRUE(writeAudio(v24, tone(), FileFormat::Mp3));
    // v2.4 frames in UTF-8 (encoding 3) with no artist frame, so the artist text is empty.
    prepend(v24, id3v2(4, {textFrame("TIT2", 3, bytesOf("\xE6\x9B\xB2"), 4), textFrame("TALB", 3, bytesOf("UTF-8 Album"), 4)}));
    cases.push_back({v24.string(), "\xE6\x9B\xB2", "", "UTF-8 Album"});

    for (const auto &[name, format] : {std::pair{"tagged.flac", FileFormat::Flac}, std::pair{"tagged.ogg", FileFormat::OggVorbis}}) {
        ASSERT_TRUE(writeWithComments(host.file(name), format)) << name;
        cases.push_back({host.file(name).string(), "Comment Title", "Comment Artist", "Comment Album"});
    }
    const std::map<std::string, std::string> metadata = {{"title", "Box Title"}, {"artist", "Box Artist"}, {"album", "Box Album"}};
    // ffmpeg stores the same three metadata values for Opus and for MP4.
    for (const auto &[name, codec, muxer] : {std::tuple{"tagged.opus", "libopus", "ogg"}, std::tuple{"tagged.m4a", "aac", "ipod"}}) {
        std::string why;
        const Audio audio = sine(440.0, 0.2, 48000, 2, 0.5);  // a rate both encoders take
        ASSERT_TRUE(encodeWithFfmpeg(host.file(name), audio, codec, muxer, &why, metadata)) << why;
        cases.push_back({host.file(name).string(), "Box Title", "Box Artist", "Box Album"});
    }

    // All files are added first; the texts are read without executing the list.
    for (const Expected &c : cases) ASSERT_EQ(djPlayListAddItem(player, c.file.c_str(), 1000), 0);
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto item = static_cast<int16_t>(i);
        EXPECT_EQ(itemText(item, 10), cases[i].title) << cases[i].file;
        EXPECT_EQ(itemText(item, 11), cases[i].artist) << cases[i].file;
        EXPECT_EQ(itemText(item, 12), cases[i].album) << cases[i].file;
    }
}

TEST_F(Titles, AnId3v1TitleGoesBeforeTheOtherTags) {
    const auto both = host.file("both.mp3");
    ASSERT_TRUE(writeAudio(both, tone(), FileFormat::Mp3));
    prepend(both, id3v2(3, {textFrame("TIT2", 0, bytesOf("Long Title"), 3), textFrame("TALB", 0, bytesOf("Long Album"), 3)}));
    std::vector<uint8_t> bytes = readBytes(both);
    // A 128-byte ID3v1 block: "TAG", then the title "Short" padded with zeros; every other field
    // stays empty.
    std::vector<uint8_t> v1(128, 0);
    std::copy_n("TAGShort", 8, v1.begin());
    // The last byte is the genre, and 255 leaves it unset.
    v1[127] = 255;
    bytes.insert(bytes.end(), v1.begin(), v1.end());
    writeBytes(both, bytes);
    // No tags at all: the title is the file title.
    const auto plain = host.file("plain.wav");
    ASSERT_TRUE(writeAudio(plain, tone(), FileFormat::Wav16));

    ASSERT_EQ(djPlayListAddItem(player, both.c_str(), 1000), 0);
    ASSERT_EQ(djPlayListAddItem(player, plain.c_str(), 1000), 0);
    // ID3v1 names a title, so its "Short" wins over the ID3v2 "Long Title".
    EXPECT_EQ(itemText(0, 10), "Short");
    EXPECT_EQ(itemText(0, 12), "");  // ID3v1's own (empty) album: its title decides
    // A file with no tags uses its file name as the title and has an empty artist.
    EXPECT_EQ(itemText(1, 10), "plain.wav");
    EXPECT_EQ(itemText(1, 11), "");
}

}  // namespace
}  // namespace velmor::test

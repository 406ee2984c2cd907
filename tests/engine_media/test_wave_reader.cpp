/*
 * Checks the WAVE reader at two levels. wioFileOpen and wioOpenSource fill a WaveInfo record and
 * return a code; CSound::load wraps them and turns refusals into messages. Test files are
 * assembled byte by byte with riff, fmt and u32, so chunk order, padding and stated sizes, false
 * ones included, are set by each test. Questions and errors reach the caller only through a
 * UserPrompt: ScriptedUser answers with a fixed reply and records texts and buttons, and a null
 * prompt counts as No. Format names, locale number separators and files written by libsndfile are
 * covered too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "fixtures.h"
#include "number_separators.h"
#include "sound.h"
#include "wave_format_names.h"
#include "wave_open.h"

namespace velmor::test {
namespace {

using engine::CSound;

struct Chunk {
    std::string id;
    std::vector<uint8_t> data;
    // -1 makes the header state the real data size.
    int64_t statedSize = -1;  // the size written in the header, when it should lie
};

// Little-endian, low byte first, as RIFF stores its numbers.
void put16(std::vector<uint8_t> &v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
// Low 16 bits first, then the high 16.
void put32(std::vector<uint8_t> &v, uint32_t x) {
    put16(v, static_cast<uint16_t>(x));
    put16(v, static_cast<uint16_t>(x >> 16));
}

// The RIFF size is the body size including the form id, and each odd-sized chunk gets a zero pad
// byte that its stated size leaves out. Example: "WAVE" 4 + fmt 8 + 16 + data 8 + 400 = 436, with
// data starting at 12 + 24 + 8 = 44.
std::vector<uint8_t> riff(const std::string &form, const std::vector<Chunk> &chunks) {
    std::vector<uint8_t> body(form.begin(), form.end());
    for (const auto &c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        put32(body, static_cast<uint32_t>(c.statedSize >= 0 ? c.statedSize : static_cast<int64_t>(c.data.size())));
        body.insert(body.end(), c.data.begin(), c.data.end());
        if (c.data.size() % 2) body.push_back(0);
    }
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// Field order: tag, channels, rate, average bytes per second, block align, bits, then optionally
// the extra-size count and extra bytes. Without the count the body is 16 bytes; with it, 18 plus
// the extra, so two extra bytes make 20.
std::vector<uint8_t> fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign,
                         std::vector<uint8_t> extra = {}, bool withExtraCount = true) {
    std::vector<uint8_t> f;
    put16(f, tag);
    put16(f, channels);
    put32(f, rate);
    // For tag 1 the average is rate × block align, e.g. 44100 × 4 = 176400; other tags use rate ×
    // channels × bits / 8.
    put32(f, tag == 1 ? rate * blockAlign : rate * channels * bits / 8);
    put16(f, blockAlign);
    put16(f, bits);
    if (withExtraCount) {
        put16(f, static_cast<uint16_t>(extra.size()));
        f.insert(f.end(), extra.begin(), extra.end());
    }
    return f;
}

// Four little-endian bytes, used as a fact chunk body.
std::vector<uint8_t> u32(uint32_t x) {
    std::vector<uint8_t> v;
    put32(v, x);
    return v;
}

// Records every question and answers with a fixed reply.
struct ScriptedUser {
    // The same reply answers every prompt: 1 means yes, 0 means no.
    explicit ScriptedUser(int32_t answer = 1) : reply(answer) {}
    int32_t reply;
    std::vector<std::string> texts;
    std::vector<int32_t> buttons;
    media::UserPrompt prompt() {
        // The lambda keeps a pointer to this object, so the ScriptedUser must outlive every use of
        // the prompt; the title argument is ignored.
        return [this](const std::string &, const std::string &text, int32_t b) {
            texts.push_back(text);
            buttons.push_back(b);
            return reply;
        };
    }
};

class WaveReader : public ::testing::Test {
protected:
    // Each call writes a new numbered file, so earlier paths in the same test stay valid.
    std::string write(const std::vector<uint8_t> &bytes) {
        const auto path = dir / ("f" + std::to_string(++count) + ".wav");
        writeBytes(path, bytes);
        return path.string();
    }
    TempDir dir;
    int count = 0;
};

TEST_F(WaveReader, PcmWithoutFactLoadsWithoutAQuestion) {
    ScriptedUser user;
    CSound sound;
    // The odd 9-byte LIST chunk forces a pad byte before data. 4000 data bytes / block align 4 =
    // 1000 samples, and PCM needs no fact chunk.
    const auto file = write(riff("WAVE", {{"fmt ", fmt(1, 2, 44100, 16, 4, {}, false)},
                                           {"LIST", std::vector<uint8_t>(9, 'x')},
                                           {"data", std::vector<uint8_t>(4000, 0)}}));
    ASSERT_TRUE(sound.load(file, user.prompt()));
    EXPECT_TRUE(user.texts.empty());
    EXPECT_EQ(sound.sampleCount(), 1000u);
    EXPECT_EQ(sound.dataSize(), 4000u);
    EXPECT_EQ(sound.formatSize(), 16u);
    // The first separator joins the parts and the second is the decimal mark, so 44100 Hz reads
    // "44.100 kHz".
    EXPECT_EQ(sound.describeFormat({',', '.'}), "PCM; 44.100 kHz, 16 Bit, Stereo");
    sound.unload();
    EXPECT_FALSE(sound.isLoaded());
}

TEST_F(WaveReader, CompressedWithoutFactAsksAndYesGivesZeroSamples) {
    // Tag 17 without a fact chunk: the reader asks with Yes/No buttons, a yes loads with 0
    // samples, and the format size is 16 + 2 + 2 = 20.
    const auto file = write(riff("WAVE", {{"fmt ", fmt(17, 1, 22050, 4, 512, {0xF9, 0x03})},
                                           {"data", std::vector<uint8_t>(1024, 0)}}));
    ScriptedUser yes;
    CSound sound;
    ASSERT_TRUE(sound.load(file, yes.prompt()));
    ASSERT_EQ(yes.texts.size(), 1u);
    EXPECT_EQ(yes.buttons[0], media::kPromptYesNo);
    EXPECT_EQ(yes.texts[0], "This wave file does not have a 'fact' chunk and requires one! This is completely invalid "
                            "and MUST be fixed! Attempt to load it anyway?");
    EXPECT_EQ(sound.sampleCount(), 0u);
    EXPECT_EQ(sound.formatSize(), 20u);
    EXPECT_EQ(sound.describeFormat().rfind("IMA/DVI ADPCM; ", 0), 0u);

    ScriptedUser no(0);
    // A no produces a second, Ok-only message with error 8 and leaves nothing loaded, even though
    // the earlier load had succeeded.
    EXPECT_FALSE(sound.load(file, no.prompt()));
    EXPECT_FALSE(sound.isLoaded());
    ASSERT_EQ(no.texts.size(), 2u);
    EXPECT_EQ(no.texts[1], "This file cannot be loaded as a wave file (wio error=8)");
    EXPECT_EQ(no.buttons[1], media::kPromptOk);

    // Without a message handler the safe answer is No.
    EXPECT_FALSE(sound.load(file, nullptr));
}

TEST_F(WaveReader, FactChunkGivesTheSampleCount) {
    // Of the two fact chunks, only the first value, 2041, is used.
    const auto file = write(riff("WAVE", {{"fmt ", fmt(17, 1, 22050, 4, 512, {0xF9, 0x03})},
                                           {"fact", u32(2041)}, {"fact", u32(7)},
                                           {"data", std::vector<uint8_t>(1024, 0)}}));
    ScriptedUser user;
    CSound sound;
    ASSERT_TRUE(sound.load(file, user.prompt()));
    EXPECT_TRUE(user.texts.empty());
    EXPECT_EQ(sound.sampleCount(), 2041u);
}

TEST_F(WaveReader, TwoDataChunksKeepTheFirst) {
    media::WaveInfo info;
    const auto file = write(riff("WAVE", {{"fmt ", fmt(1, 1, 8000, 8, 1, {}, false)},
                                           {"data", std::vector<uint8_t>(10, 0)},
                                           {"data", std::vector<uint8_t>(100, 0)}}));
    ASSERT_EQ(media::wioFileOpen(&info, file, 0, nullptr), media::kWaveOk);
    EXPECT_EQ(info.dataSize, 10u);
    // 12-byte RIFF header, fmt header 8 plus body 16, data header 8.
    EXPECT_EQ(info.dataOffset, 12u + 8u + 16u + 8u);
    // Block align 1 makes 10 bytes 10 samples.
    EXPECT_EQ(info.sampleCount, 10);
    EXPECT_EQ(media::wioFileClose(&info), 0);
    // A null record gives kWaveNoRecord for both close and open.
    EXPECT_EQ(media::wioFileClose(nullptr), media::kWaveNoRecord);
    EXPECT_EQ(media::wioFileOpen(nullptr, file, 0, nullptr), media::kWaveNoRecord);
}

TEST_F(WaveReader, RefusedFilesGiveTheirCodes) {
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        int code;
    };
    // A non-WAVE form, no fmt chunk, non-RIFF bytes and an empty file: each is refused with its
    // code, leaves the record's file unset, and makes CSound show the code in one message.
    const Case cases[] = {
        {"avi", riff("AVI ", {{"avih", std::vector<uint8_t>(56, 0)}}), media::kWaveCannotOpen},
        {"no fmt", riff("WAVE", {{"data", std::vector<uint8_t>(8, 0)}}), media::kWaveNoFormat},
        {"not riff", std::vector<uint8_t>(100, 'z'), media::kWaveCannotOpen},
        {"empty", {}, media::kWaveCannotOpen},
    };
    for (const auto &c : cases) {
        media::WaveInfo info;
        EXPECT_EQ(media::wioFileOpen(&info, write(c.bytes), 0, nullptr), c.code) << c.name;
        EXPECT_FALSE(info.file) << c.name;
        ScriptedUser user;
        CSound sound;
        EXPECT_FALSE(sound.load(write(c.bytes), user.prompt())) << c.name;
        ASSERT_EQ(user.texts.size(), 1u) << c.name;
        EXPECT_EQ(user.texts[0], "This file cannot be loaded as a wave file (wio error=" + std::to_string(c.code) + ")");
    }
    media::WaveInfo info;
    // The same kWaveCannotOpen as several refused files above, yet only those produced a message.
    EXPECT_EQ(media::wioFileOpen(&info, (dir / "missing.wav").string(), 0, nullptr), media::kWaveCannotOpen);
    CSound sound;
    ScriptedUser user;
    EXPECT_FALSE(sound.load((dir / "missing.wav").string(), user.prompt()));
    EXPECT_TRUE(user.texts.empty());  // a file that cannot be opened fails silently
}

TEST_F(WaveReader, ChunkPastTheRiffEndAsks) {
    // The data chunk states 1000 bytes but holds 400, so the RIFF size is 4 + 24 + 408 = 436 and
    // the chunk reaches past it.
    auto bytes = riff("WAVE", {{"fmt ", fmt(1, 2, 44100, 16, 4, {}, false)}, {"data", std::vector<uint8_t>(400, 0), 1000}});
    const auto file = write(bytes);
    ScriptedUser no(0);
    media::WaveInfo info;
    // A no gives kWaveDeclined; a yes takes the stated 1000 as the data size although only 400
    // bytes follow.
    EXPECT_EQ(media::wioFileOpen(&info, file, 0, no.prompt()), media::kWaveDeclined);
    ASSERT_EQ(no.texts.size(), 1u);
    EXPECT_EQ(no.texts[0], "This wave file might be corrupt. The RIFF chunk.ckid '61746164' (data offset at 44) "
                           "specifies a cksize of 1000 that extends beyond what the RIFF header cksize of 436 "
                           "allows. Attempt to load?");
    ScriptedUser yes;
    EXPECT_EQ(media::wioFileOpen(&info, file, 0, yes.prompt()), media::kWaveOk);
    EXPECT_EQ(info.dataSize, 1000u);
    // Loading anyway a format chunk that claims more than the file holds is a short read.
    const auto huge = write(riff("WAVE", {{"fmt ", fmt(1, 1, 8000, 8, 1), 0x7FFFFFF0}}));
    EXPECT_EQ(media::wioFileOpen(&info, huge, 0, yes.prompt()), media::kWaveCannotOpen);
}

TEST_F(WaveReader, ExtraCountBeyondTheChunkIsCutToTheChunk) {
    auto format = fmt(2, 1, 8000, 4, 256, {1, 2});
    // Bytes 16 and 17 are the extra-size count; the kept format is 16 + 2 + the 2 bytes actually
    // present.
    format[16] = 0xFF;  // claims 0xFF02 extra bytes, holds 2
    format[17] = 0xFF;
    const auto file = write(riff("WAVE", {{"fmt ", format}, {"fact", u32(5)}, {"data", std::vector<uint8_t>(16, 0)}}));
    CSound sound;
    ASSERT_TRUE(sound.load(file, nullptr));
    EXPECT_EQ(sound.formatSize(), 20u);
}

TEST(WaveFormatNames, NamesAndUnknownTags) {
    // Tags absent from the name table print as "[tag] (unknown)".
    EXPECT_EQ(media::waveFormatName(4), "[4] (unknown)");
    EXPECT_EQ(media::waveFormatName(4098), "Ing C. Olivetti & C., S.p.A.");
    EXPECT_EQ(media::waveFormatName(65535), "** RESERVED DEVELOPMENT ONLY TAG **");
    EXPECT_EQ(media::waveFormatName(85), "ISO/MPEG Layer3 Format Tag");
    EXPECT_EQ(media::waveFormatName(40000), "[40000] (unknown)");
}

TEST_F(WaveReader, DescriptionUsesTheSeparatorsAndChannelCount) {
    CSound sound;
    ASSERT_TRUE(sound.load(write(riff("WAVE", {{"fmt ", fmt(1, 1, 22050, 8, 1, {}, false)}, {"data", {0, 0}}})), nullptr));
    // With ';' joining and ',' as the decimal mark, 22050 Hz reads "22,050 kHz"; one channel is
    // Mono, two are Stereo, and more read "N Channels".
    EXPECT_EQ(sound.describeFormat({';', ','}), "PCM; 22,050 kHz; 8 Bit; Mono");
    ASSERT_TRUE(sound.load(write(riff("WAVE", {{"fmt ", fmt(1, 6, 48000, 24, 18, {}, false)}, {"data", {0, 0}}})), nullptr));
    EXPECT_EQ(sound.describeFormat({',', '.'}), "PCM; 48.000 kHz, 24 Bit, 6 Channels");
    // A zeroed tag-4 format with a fact chunk and no data chunk still loads, and every number is
    // described as zero.
    ASSERT_TRUE(sound.load(write(riff("WAVE", {{"fmt ", fmt(4, 0, 0, 0, 0)}, {"fact", u32(0)}})), nullptr));
    EXPECT_EQ(sound.describeFormat({',', '.'}), "[4] (unknown); 0.000 kHz, 0 Bit, 0 Channels");
}

TEST(NumberSeparators, FromTheUsersLocaleWithDefaults) {
    // LC_ALL is saved here and restored at the end so the test leaves the process environment as
    // it found it.
    const char *saved = std::getenv("LC_ALL");
    const std::string before = saved ? saved : "";
    // The C locale gives '.' as the decimal mark and ',' as the list separator.
    setenv("LC_ALL", "C", 1);
    auto sep = media::userNumberSeparators();
    EXPECT_EQ(sep.decimal, '.');
    EXPECT_EQ(sep.list, ',');
    setenv("LC_ALL", "xx_NOWHERE.none", 1);  // cannot be read: the last values stay
    sep = media::userNumberSeparators();
    EXPECT_EQ(sep.decimal, '.');
    EXPECT_EQ(sep.list, ',');
    if (saved) setenv("LC_ALL", before.c_str(), 1);
    else unsetenv("LC_ALL");
}

TEST_F(WaveReader, FilesWrittenByLibsndfile) {
    CSound sound;
    const auto pcm = dir / "pcm.wav";
    ASSERT_TRUE(writeAudio(pcm, sine(440, 0.5, 44100, 2), FileFormat::Wav16));
    ASSERT_TRUE(sound.load(pcm.string(), nullptr));
    // 0.5 s at 44100 Hz is 22050 samples.
    EXPECT_EQ(sound.sampleCount(), 22050u);
    EXPECT_EQ(sound.channels(), 2);
    EXPECT_EQ(sound.bitsPerSample(), 16);
    const auto ima = dir / "ima.wav";
    ASSERT_TRUE(writeAudio(ima, sine(440, 0.5, 22050, 1), FileFormat::WavImaAdpcm));
    ASSERT_TRUE(sound.load(ima.string(), nullptr));
    // libsndfile's IMA ADPCM output carries tag 17.
    EXPECT_EQ(sound.formatTag(), 17);
}

TEST_F(WaveReader, ExtensibleAndBigEndianFiles) {
    CSound sound;
    const Audio tone = sine(440, 0.5, 48000, 2);
    // The extensible form keeps its own tag and is described from its numbers.
    const auto extensible = dir / "extensible.wav";
    ASSERT_TRUE(writeAudio(extensible, tone, FileFormat::WavEx24));
    ASSERT_TRUE(sound.load(extensible.string(), nullptr));
    EXPECT_EQ(sound.formatTag(), 0xFFFE);
    EXPECT_EQ(sound.bitsPerSample(), 24);
    // 0xFFFE is 65534 and absent from the name table, so the generic name appears; rate, bits and
    // channels come from the base fields.
    EXPECT_EQ(sound.describeFormat({',', '.'}), "[65534] (unknown); 48.000 kHz, 24 Bit, Stereo");
    // RIFX: the same chunks with big-endian numbers.
    const auto rifx = dir / "rifx.wav";
    ASSERT_TRUE(writeAudio(rifx, tone, FileFormat::Rifx16));
    ASSERT_TRUE(sound.load(rifx.string(), nullptr));
    EXPECT_EQ(sound.formatTag(), 1);
    EXPECT_EQ(sound.channels(), 2);
    EXPECT_EQ(sound.samplesPerSecond(), 48000u);
    // 0.5 × 48000 = 24000 samples; these numbers come out right only when every field is read
    // big-endian.
    EXPECT_EQ(sound.sampleCount(), 24000u);
    EXPECT_EQ(sound.describeFormat({',', '.'}), "PCM; 48.000 kHz, 16 Bit, Stereo");
}

TEST_F(WaveReader, DamagedBytesNeverCrash) {
    // Fixed seed; 300 rounds that truncate to 0 to size bytes and overwrite up to 8, read from
    // memory through memorySource, with the reply alternating no and yes by round.
    std::mt19937 rng(11);
    const auto good = riff("WAVE", {{"fmt ", fmt(17, 2, 44100, 4, 1024, {0xF9, 0x07})}, {"fact", u32(99)},
                                    {"LIST", std::vector<uint8_t>(33, 'i')}, {"data", std::vector<uint8_t>(300, 0)}});
    for (int round = 0; round < 300; ++round) {
        auto bytes = good;
        bytes.resize(rng() % (bytes.size() + 1));
        for (int i = 0; i < 8 && !bytes.empty(); ++i) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
        media::WaveInfo info;
        ScriptedUser user(round % 2);
        const int code = media::wioOpenSource(&info, media::memorySource(bytes.data(), bytes.size()), 0, user.prompt());
        // Only these codes may come back, and a success must hold at least 18 format bytes.
        EXPECT_TRUE(code == 0 || code == 1 || code == 6 || code == 7 || code == 8) << code;
        if (code == 0) {
            EXPECT_GE(info.format.size(), 18u);
        }
    }
}

}  // namespace
}  // namespace velmor::test

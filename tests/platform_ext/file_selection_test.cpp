// Which library takes a file, as the engine asks them (sampled streams, then the extended
// formats, then modules): each kind goes to its own decoder and plays its content to an end
// that the channel's length then agrees with; a file whose first bytes are damaged is refused
// by all three rather than played as noise.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "encoder.h"
#include "signal.h"
#include "velmor/platform.h"

namespace velmor::test {
namespace {

enum class Taker { None, Stream, Ext, Module };

struct Opened {
    VpHandle handle = 0;
    Taker taker = Taker::None;
};

Opened openAsTheEngineDoes(const std::filesystem::path &path) {
    constexpr uint32_t kDecode = VP_STREAM_DECODE;
    if (VpHandle h = BASS_StreamCreateFile(0, path.c_str(), 0, 0, kDecode)) return {h, Taker::Stream};
    if (VpHandle h = BASS_WMA_StreamCreateFile(0, path.c_str(), 0, 0, kDecode)) return {h, Taker::Ext};
    if (VpHandle h = BASS_MusicLoad(0, path.c_str(), 0, 0, kDecode | VP_MUSIC_CALCLEN, 0)) return {h, Taker::Module};
    return {};
}

void close(const Opened &opened) {
    if (opened.taker == Taker::Module) BASS_MusicFree(opened.handle);
    else BASS_StreamFree(opened.handle);
}

// Pulls a decoding channel to its end as 16-bit samples scaled to -1..1.
Audio pullToEnd(VpHandle handle) {
    VpChannelInfo info{};
    BASS_ChannelGetInfo(handle, &info);
    Audio audio{static_cast<int>(info.freq), static_cast<int>(info.chans), {}};
    std::vector<int16_t> block(4096 * 2);
    for (;;) {
        const uint32_t got = BASS_ChannelGetData(handle, block.data(), static_cast<uint32_t>(block.size() * 2));
        if (got == 0 || got == 0xFFFFFFFFu) break;
        for (uint32_t i = 0; i < got / 2; ++i) audio.samples.push_back(block[i] / 32768.0f);
    }
    return audio;
}

using Maker = std::function<bool(const std::filesystem::path &, const Audio &)>;

Maker sndfile(FileFormat format) {
    return [format](const std::filesystem::path &path, const Audio &tone) { return writeAudio(path, tone, format); };
}
Maker ffmpeg(const char *codec, const char *muxer) {
    return [codec, muxer](const std::filesystem::path &path, const Audio &tone) {
        std::string why;
        const bool written = encodeWithFfmpeg(path, tone, codec, muxer, &why);
        if (!written) ADD_FAILURE() << why;
        return written;
    };
}
Maker bytes(std::vector<uint8_t> (*module)()) {
    return [module](const std::filesystem::path &path, const Audio &) { return writeBytes(path, module()), true; };
}

struct KindCase {
    const char *file;
    Maker make;
    Taker taker;
    uint32_t type;
    bool exact;   // lossless: the samples come back as written (to 16-bit precision)
    size_t signatureAt = 0;  // where the bytes that identify the kind lie
    int rate = 44100;        // of the tone written
};

const KindCase kKinds[] = {
    {"pcm16.wav", sndfile(FileFormat::Wav16), Taker::Stream, VP_CTYPE_STREAM_WAV, true},
    {"extensible24.wav", sndfile(FileFormat::WavEx24), Taker::Stream, VP_CTYPE_STREAM_WAV, true},
    {"extensiblefloat.wav", sndfile(FileFormat::WavExFloat), Taker::Stream, VP_CTYPE_STREAM_WAV, true},
    {"bigendian.wav", sndfile(FileFormat::Rifx16), Taker::Stream, VP_CTYPE_STREAM_WAV, true},
    {"msadpcm.wav", sndfile(FileFormat::WavMsAdpcm), Taker::Stream, VP_CTYPE_STREAM_WAV, false},
    {"tone.aiff", sndfile(FileFormat::Aiff), Taker::Stream, VP_CTYPE_STREAM_AIFF, true},
    {"tone.flac", sndfile(FileFormat::Flac), Taker::Stream, VP_CTYPE_STREAM_FLAC, true},
    {"tone.ogg", sndfile(FileFormat::OggVorbis), Taker::Stream, VP_CTYPE_STREAM_OGG, false},
    {"tone.mp3", sndfile(FileFormat::Mp3), Taker::Stream, VP_CTYPE_STREAM_MP3, false},
    {"tone.mp2", ffmpeg("mp2", "mp2"), Taker::Stream, VP_CTYPE_STREAM_MP2, false},
    {"tone.m4a", ffmpeg("aac", "ipod"), Taker::Ext, VP_CTYPE_STREAM_EXT, false},
    {"tone.opus", ffmpeg("libopus", "ogg"), Taker::Ext, VP_CTYPE_STREAM_EXT, false, 0, 48000},
    {"program.mpg", ffmpeg("mp2", "mpeg"), Taker::Ext, VP_CTYPE_STREAM_EXT, false},
    {"tone.mod", bytes(tinyModule), Taker::Module, VP_CTYPE_MUSIC_MOD, false, 1076},
    {"tone.it", bytes(tinyItModule), Taker::Module, VP_CTYPE_MUSIC_IT, false},
};

class FileSelection : public ::testing::TestWithParam<KindCase> {
protected:
    TempDir dir_;
    Audio tone_ = sine(440.0, 0.5, GetParam().rate, 2, 0.5);
};

TEST_P(FileSelection, EachKindGoesToItsDecoderAndPlaysToARealEnd) {
    const KindCase &c = GetParam();
    const auto path = dir_ / c.file;
    ASSERT_TRUE(c.make(path, tone_));
    const Opened opened = openAsTheEngineDoes(path);
    ASSERT_NE(opened.handle, 0u) << "error " << BASS_ErrorGetCode();
    EXPECT_EQ(opened.taker, c.taker);
    VpChannelInfo info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(opened.handle, &info));
    EXPECT_EQ(info.ctype, c.type);

    const Audio decoded = pullToEnd(opened.handle);
    ASSERT_GT(decoded.frames(), 0);
    // Whatever length was announced, after the end the channel's length is what was played.
    if (opened.taker != Taker::Module) {
        EXPECT_EQ(BASS_StreamGetLength(opened.handle), static_cast<uint64_t>(decoded.samples.size()) * 2);
    }
    if (opened.taker == Taker::Module) {
        EXPECT_GT(rms(channel(decoded, 0)), 0.01) << "the module is silent";
    } else if (c.exact) {
        ASSERT_EQ(decoded.frames(), tone_.frames());
        float largest = 0;
        for (size_t i = 0; i < decoded.samples.size(); ++i)
            largest = std::max(largest, std::abs(decoded.samples[i] - tone_.samples[i]));
        EXPECT_LT(largest, 1.5 / 32768);
    } else {
        const int64_t skip = decoded.rate / 10;
        EXPECT_NEAR(frequency(channel(decoded, 0, skip, decoded.frames() - skip), decoded.rate), 440.0, 2.0);
        EXPECT_NEAR(decoded.seconds(), tone_.seconds(), 0.06);
    }
    close(opened);
}

TEST_P(FileSelection, DamagedFirstBytesAreRefusedByEveryDecoder) {
    const KindCase &c = GetParam();
    const auto path = dir_ / c.file;
    ASSERT_TRUE(c.make(path, tone_));
    std::vector<uint8_t> image = readBytes(path);
    ASSERT_GT(image.size(), 64u);
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(c.signatureAt), 12, uint8_t{0x5A});
    writeBytes(path, image);
    const Opened opened = openAsTheEngineDoes(path);
    if (opened.handle == 0) return;
    // Bare MPEG audio has no signature: the damage only costs its first frame, and what
    // follows is still the tone.
    const bool bareMpeg = c.type == VP_CTYPE_STREAM_MP3 || c.type == VP_CTYPE_STREAM_MP2;
    EXPECT_TRUE(bareMpeg) << "taken by " << static_cast<int>(opened.taker);
    const Audio decoded = pullToEnd(opened.handle);
    EXPECT_NEAR(frequency(channel(decoded, 0, 4410, decoded.frames() - 4410), decoded.rate), 440.0, 2.0);
    close(opened);
}

// A one-second tone written to `path` and then changed by `edit`.
void writeEdited(const std::filesystem::path &path, FileFormat format, const std::function<void(std::vector<uint8_t> &)> &edit) {
    ASSERT_TRUE(writeAudio(path, sine(440.0, 1.0), format));
    std::vector<uint8_t> image = readBytes(path);
    edit(image);
    writeBytes(path, image);
}

TEST(FileEnd, AFileCutShortEndsWhereItsDataEndsAndItsLengthFollows) {
    TempDir dir;
    const auto path = dir / "cut.flac";
    // Its stream header still counts every sample.
    writeEdited(path, FileFormat::Flac, [](std::vector<uint8_t> &image) { image.resize(image.size() * 6 / 10); });
    const VpHandle handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, VP_STREAM_DECODE);
    ASSERT_NE(handle, 0u);
    const uint64_t announced = BASS_StreamGetLength(handle);
    const Audio decoded = pullToEnd(handle);
    const uint64_t played = static_cast<uint64_t>(decoded.samples.size()) * 2;
    EXPECT_LT(played, announced * 7 / 10);
    EXPECT_EQ(BASS_ChannelIsActive(handle), static_cast<uint32_t>(VP_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_StreamGetLength(handle), played);
    EXPECT_EQ(BASS_ChannelGetPosition(handle), played);
    BASS_StreamFree(handle);
}

TEST(FileEnd, AnMp3WithoutXingHeaderHasItsExactLengthEvenWithoutAccurateSeeking) {
    // A constant-bitrate MP3 without its Info frame, behind a large ID3v2 tag: a length
    // estimated from the file size would count the tag as audio.
    TempDir dir;
    const auto path = dir / "plain.mp3";
    writeEdited(path, FileFormat::Mp3, [](std::vector<uint8_t> &image) {
        const auto syncAt = [&](size_t from) {
            for (size_t i = from; i + 1 < image.size(); ++i)
                if (image[i] == 0xFF && (image[i + 1] & 0xE0) == 0xE0) return i;
            return image.size();
        };
        const size_t first = syncAt(0);
        const std::string head(image.begin() + static_cast<std::ptrdiff_t>(first),
                               image.begin() + static_cast<std::ptrdiff_t>(std::min(first + 64, image.size())));
        ASSERT_TRUE(head.find("Info") != std::string::npos || head.find("Xing") != std::string::npos);
        image.erase(image.begin() + static_cast<std::ptrdiff_t>(first),
                    image.begin() + static_cast<std::ptrdiff_t>(syncAt(first + 4)));
        std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0x20, 0};  // 4096 bytes of padding
        tag.resize(10 + 4096, 0);
        image.insert(image.begin(), tag.begin(), tag.end());
    });
    const VpHandle handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, VP_STREAM_DECODE);
    ASSERT_NE(handle, 0u);
    const double announced = BASS_ChannelBytes2Seconds(handle, BASS_StreamGetLength(handle));
    const double played = static_cast<double>(pullToEnd(handle).frames()) / 44100;
    EXPECT_NEAR(announced, played, 0.001);
    EXPECT_NEAR(played, 1.0, 0.08);  // the encoder's delay and padding are no longer known
    BASS_StreamFree(handle);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileSelection, ::testing::ValuesIn(kKinds),
                         [](const auto &info) {
                             std::string name = info.param.file;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace velmor::test

/*
 * Builds test material: synthetic interleaved float audio written and read through libsndfile, and
 * byte images of two small tracker modules. Each generator sizes an Audio as frames times
 * channels, and writeAudio maps a FileFormat to libsndfile flags before writing in blocks. TempDir
 * gives each test a folder that is deleted with its contents when the object goes; writeBytes and
 * readBytes move raw bytes in and out of it.
 */
#include "fixtures.h"

#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>

namespace velmor::test {

// The frame count rounds seconds times rate: 3.0 s at 44100 Hz gives 132300 frames, or 264600
// samples in stereo. Each frame's value is computed once and copied to every channel.
Audio sine(double hz, double seconds, int rate, int channels, double amplitude) {
    Audio a{rate, channels, {}};
    const auto frames = static_cast<int64_t>(std::llround(seconds * rate));
    a.samples.resize(static_cast<size_t>(frames * channels));
    for (int64_t f = 0; f < frames; ++f) {
        const float v = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(f) / rate));
        for (int c = 0; c < channels; ++c) a.samples[static_cast<size_t>(f * channels + c)] = v;
    }
    return a;
}

// Every interleaved sample is drawn separately from a generator seeded with `seed`, so channels
// differ from one another while the whole buffer repeats exactly for a repeated seed.
Audio whiteNoise(double seconds, int rate, int channels, double amplitude, unsigned seed) {
    Audio a{rate, channels, {}};
    a.samples.resize(static_cast<size_t>(std::llround(seconds * rate) * channels));
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(static_cast<float>(-amplitude), static_cast<float>(amplitude));
    for (float &sample : a.samples) sample = value(random);
    return a;
}

Audio silence(double seconds, int rate, int channels) {
    Audio a{rate, channels, {}};
    a.samples.assign(static_cast<size_t>(std::llround(seconds * rate)) * static_cast<size_t>(channels), 0.0f);
    return a;
}

Audio clicks(double bpm, double seconds, int rate, int channels) {
    Audio a = silence(seconds, rate, channels);
    std::mt19937 noise(1234);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    // Burst starts stay doubles, rounded per click, so a fractional period does not drift: 120 bpm
    // at 44100 Hz gives 22050 frames between clicks and 882-frame bursts, each fading from 1 to
    // e^-5 and cut at the last frame.
    const double period = 60.0 / bpm * rate;
    const int burst = rate / 50;  // 20 ms
    for (double start = 0; start < static_cast<double>(a.frames()); start += period) {
        const auto s = static_cast<int64_t>(std::llround(start));
        for (int i = 0; i < burst && s + i < a.frames(); ++i) {
            const float v = 0.8f * dist(noise) * std::exp(-5.0f * static_cast<float>(i) / static_cast<float>(burst));
            for (int c = 0; c < channels; ++c) a.samples[static_cast<size_t>((s + i) * channels + c)] = v;
        }
    }
    return a;
}

// A FileFormat outside the cases falls through to 0, which writeAudio passes to sf_open unchanged.
static int sndfileFormat(FileFormat format) {
    switch (format) {
    case FileFormat::Wav16: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case FileFormat::WavFloat: return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    case FileFormat::Flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case FileFormat::OggVorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case FileFormat::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case FileFormat::Aiff: return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    case FileFormat::WavImaAdpcm: return SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
    case FileFormat::WavAlaw: return SF_FORMAT_WAV | SF_FORMAT_ALAW;
    case FileFormat::WavUlaw: return SF_FORMAT_WAV | SF_FORMAT_ULAW;
    case FileFormat::WavEx24: return SF_FORMAT_WAVEX | SF_FORMAT_PCM_24;
    case FileFormat::WavExFloat: return SF_FORMAT_WAVEX | SF_FORMAT_FLOAT;
    case FileFormat::Rifx16: return SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG;
    case FileFormat::WavMsAdpcm: return SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM;
    }
    return 0;
}

bool writeAudio(const std::filesystem::path &path, const Audio &audio, FileFormat format) {
    SF_INFO info{};
    info.samplerate = audio.rate;
    info.channels = audio.channels;
    info.format = sndfileFormat(format);
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    if (format == FileFormat::Mp3) {
        int mode = SF_BITRATE_MODE_CONSTANT;
        sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof(mode));
    }
    // In blocks: libsndfile's Vorbis writer crashes on very large single writes.
    constexpr sf_count_t kBlock = 8192;
    sf_count_t written = 0;
    // Blocks are at most 8192 frames, so 132300 frames go out as 16 full blocks and one of 1228. A
    // short write stops the loop and the function returns false; empty audio writes nothing and
    // returns true.
    while (written < audio.frames()) {
        const sf_count_t block = std::min(kBlock, audio.frames() - written);
        const sf_count_t done = sf_writef_float(file, audio.samples.data() + written * audio.channels, block);
        if (done != block) break;
        written += done;
    }
    sf_close(file);
    return written == audio.frames();
}

Audio readAudio(const std::filesystem::path &path) {
    SF_INFO info{};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    Audio a{info.samplerate, info.channels, {}};
    a.samples.resize(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(file, a.samples.data(), info.frames);
    // Shrinks the buffer to the frames actually read, so a file shorter than its header claims
    // yields fewer samples rather than trailing zeros.
    a.samples.resize(static_cast<size_t>(got * info.channels));
    sf_close(file);
    return a;
}

std::vector<uint8_t> tinyModule() {
    // 31-sample ProTracker layout: title, 31 sample headers, song length, restart, order table,
    // "M.K.", one pattern, then the sample data.
    std::vector<uint8_t> m(20 + 31 * 30 + 2 + 128 + 4, 0);
    const char title[] = "velmor test";
    std::copy(title, title + sizeof(title) - 1, m.begin());
    const int sampleWords = 16;  // 32-byte looped square wave
    uint8_t *s0 = &m[20];
    s0[22] = 0; s0[23] = sampleWords;       // length in words (big-endian)
    s0[24] = 0;                             // finetune
    s0[25] = 64;                            // volume
    s0[26] = 0; s0[27] = 0;                 // loop start
    s0[28] = 0; s0[29] = sampleWords;       // loop length
    const size_t songInfo = 20 + 31 * 30;
    m[songInfo] = 1;      // song length: one order
    m[songInfo + 1] = 127;
    m[songInfo + 2] = 0;  // order 0 -> pattern 0
    m[songInfo + 130] = 'M'; m[songInfo + 131] = '.'; m[songInfo + 132] = 'K'; m[songInfo + 133] = '.';
    // Pattern 0: 64 rows x 4 channels x 4 bytes; row 0 channel 0 plays sample 1 at period 428 (C-2).
    std::vector<uint8_t> pattern(64 * 4 * 4, 0);
    pattern[0] = 0x01; pattern[1] = 0xAC; pattern[2] = 0x10; pattern[3] = 0x00;
    m.insert(m.end(), pattern.begin(), pattern.end());
    // The sample data is sampleWords * 2 = 32 bytes, one value in the first half and another in
    // the second, matching the length and loop set in the header.
    for (int i = 0; i < sampleWords * 2; ++i) m.push_back(i < sampleWords ? 0x60 : 0xA0);
    return m;
}

namespace {
// Stores the low 16 bits of v little-endian at `at`; higher bits are dropped, and putLe32 writes
// the two halves one after the other.
void putLe16(std::vector<uint8_t> &m, size_t at, uint32_t v) {
    m[at] = static_cast<uint8_t>(v);
    m[at + 1] = static_cast<uint8_t>(v >> 8);
}
void putLe32(std::vector<uint8_t> &m, size_t at, uint32_t v) {
    putLe16(m, at, v & 0xFFFF);
    putLe16(m, at + 2, v >> 16);
}
}  // namespace

std::vector<uint8_t> tinyItModule() {
    // Header (192 bytes), orders {0, end}, one sample offset, one pattern offset, the sample
    // header, the pattern and the sample data.
    constexpr size_t kOrders = 192, kSampleOffset = kOrders + 2, kPatternOffset = kSampleOffset + 4;
    // Orders sit at 192, the sample and pattern offset tables at 194 and 198, the sample header at
    // 202 and the pattern at 282; the first buffer ends at 290, covering the pattern's 8-byte
    // header.
    constexpr size_t kSample = kPatternOffset + 4, kPattern = kSample + 80;
    constexpr uint32_t kRows = 120;
    std::vector<uint8_t> m(kPattern + 8, 0);
    std::copy_n("IMPM", 4, m.begin());
    std::copy_n("velmor test", 11, m.begin() + 4);
    putLe16(m, 32, 2);       // orders
    putLe16(m, 36, 1);       // samples
    putLe16(m, 38, 1);       // patterns
    putLe16(m, 40, 0x0214);  // made with / compatible with
    putLe16(m, 42, 0x0200);
    putLe16(m, 44, 0x0009);  // stereo, linear slides
    m[48] = 128;             // global volume
    m[49] = 48;              // mix volume
    m[50] = 3;               // speed: three ticks a row
    m[51] = 255;             // tempo
    m[52] = 128;             // separation
    for (size_t c = 0; c < 64; ++c) {
        m[64 + c] = c == 0 ? 32 : 32 | 128;  // channel 0 centred, the rest off
        m[128 + c] = 64;
    }
    m[kOrders] = 0;
    m[kOrders + 1] = 255;
    putLe32(m, kSampleOffset, kSample);
    putLe32(m, kPatternOffset, kPattern);

    constexpr uint32_t kSampleLength = 32;  // a looped square wave, signed 8-bit
    std::copy_n("IMPS", 4, m.begin() + kSample);
    m[kSample + 17] = 64;    // global volume
    m[kSample + 18] = 0x11;  // has data, loops
    m[kSample + 19] = 64;    // volume
    m[kSample + 46] = 0x01;  // signed samples
    m[kSample + 47] = 32;    // default pan
    putLe32(m, kSample + 48, kSampleLength);
    putLe32(m, kSample + 56, kSampleLength);  // loop end
    putLe32(m, kSample + 60, 8363);           // C-5 speed

    // Row 0, channel 0: note C-5 with sample 1; the other rows are empty.
    std::vector<uint8_t> rows = {0x81, 0x03, 60, 1, 0x00};
    // The row data is 5 + 119 = 124 bytes, the length the pattern header records alongside kRows.
    rows.insert(rows.end(), kRows - 1, 0x00);
    putLe16(m, kPattern, static_cast<uint32_t>(rows.size()));
    putLe16(m, kPattern + 2, kRows);
    m.insert(m.end(), rows.begin(), rows.end());
    // Taken from m.size() only after the rows are appended, so the offset is 290 + 124 = 414,
    // where the 32 sample bytes pushed next land; set earlier, it would point into the pattern.
    putLe32(m, kSample + 72, static_cast<uint32_t>(m.size()));  // sample data follows
    for (uint32_t i = 0; i < kSampleLength; ++i) m.push_back(i < kSampleLength / 2 ? 0x60 : 0xA0);
    return m;
}

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so tmpl holds the real
    // name before it becomes path_; failure throws.
    std::string tmpl = (std::filesystem::temp_directory_path() / "velmor-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

void writeBytes(const std::filesystem::path &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; a file that cannot be opened yields an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace velmor::test

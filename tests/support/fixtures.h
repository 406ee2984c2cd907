// Test fixtures written by the tests themselves: audio files in several formats, module bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmor::test {

// Interleaved float audio with its format.
struct Audio {
    int rate = 44100;
    int channels = 2;
    std::vector<float> samples;  // interleaved
    int64_t frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
    double seconds() const { return rate ? static_cast<double>(frames()) / rate : 0.0; }
};

// A sine of `hz` at `amplitude` (0..1) on every channel.
Audio sine(double hz, double seconds, int rate = 44100, int channels = 2, double amplitude = 0.5);
// Silence.
Audio silence(double seconds, int rate = 44100, int channels = 2);
// White noise, uniform in -amplitude..amplitude, independent on each channel; the same for the
// same seed.
Audio whiteNoise(double seconds, int rate = 44100, int channels = 2, double amplitude = 0.5, unsigned seed = 7);
// A click track: short decaying noise bursts every 60/bpm seconds.
Audio clicks(double bpm, double seconds, int rate = 44100, int channels = 2);

enum class FileFormat {
    Wav16, WavFloat, Flac, OggVorbis, Mp3, Aiff, WavImaAdpcm, WavAlaw, WavUlaw,
    WavEx24, WavExFloat,  // WAVE_FORMAT_EXTENSIBLE, as audio editors write 24-bit and float
    Rifx16,               // big-endian RIFX
    WavMsAdpcm,
};

// Writes `audio` with libsndfile. Returns false when the format is unavailable.
bool writeAudio(const std::filesystem::path &path, const Audio &audio, FileFormat format);

// Reads any file libsndfile reads (WAV etc.) into float.
Audio readAudio(const std::filesystem::path &path);

// The bytes of a small valid 4-channel ProTracker module that plays a square-ish tone.
std::vector<uint8_t> tinyModule();
// The bytes of a small valid Impulse Tracker module: one sample, one pattern (about 3.5 s, long
// enough for the engine's whole-percent end check of modules).
std::vector<uint8_t> tinyItModule();

// A fresh private folder under the temp dir, removed when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeBytes(const std::filesystem::path &path, const std::vector<uint8_t> &bytes);
std::vector<uint8_t> readBytes(const std::filesystem::path &path);

}  // namespace velmor::test

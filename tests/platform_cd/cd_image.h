// Writes small cue/bin images of generated tones, standing in for audio CDs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmor::test {

struct ImageTrack {
    double hz = 440.0;          // tone of an audio track (left channel; right is its inverse)
    uint32_t sectors = 75;      // 75 sectors = 1 s
    bool audio = true;          // false: a MODE1/2352 data track of filler bytes
    std::string title;          // CD-TEXT title, none when empty
};

ImageTrack tone(double hz, uint32_t sectors, std::string title = {});
ImageTrack dataTrack(uint32_t sectors);

struct ImageDisc {
    std::vector<ImageTrack> tracks;
    std::string catalogue;      // CATALOG line, none when empty
    std::string title;          // disc TITLE
    std::string performer;      // disc PERFORMER
};

// Interleaved 16-bit stereo samples of an audio track, exactly as stored in the image.
std::vector<int16_t> trackSamples(const ImageTrack &track);

// Writes samples as a raw file (little-endian, or big-endian) or as a 16-bit stereo 44.1 kHz WAVE.
void writeRawSamples(const std::filesystem::path &path, const std::vector<int16_t> &samples, bool bigEndian = false);
void writeWaveSamples(const std::filesystem::path &path, const std::vector<int16_t> &samples);

// Writes NAME.bin and NAME.cue into `folder`; returns the cue path.
std::filesystem::path writeCueImage(const std::filesystem::path &folder, const std::string &name,
                                    const ImageDisc &disc);

}  // namespace velmor::test

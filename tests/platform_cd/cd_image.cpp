/*
 * Builds cue/bin disc images from generated stereo sine tones and filler data tracks, plus raw and
 * WAVE sample files, for the CD tests. The samples of an audio track come from trackSamples.
 * writeCueImage writes every track's bytes one after another into a single .bin file. It lists
 * each track in the .cue with an INDEX 01 at that track's running start sector. Because each
 * sector holds exactly 2352 bytes for both audio and data tracks, the cue positions and the bin
 * offsets stay in step.
 */
#include "cd_image.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

namespace velmor::test {

namespace {

// 44100 frames per second divided by 75 sectors per second gives 588 stereo frames per sector, and
// 588 frames × 2 channels × 2 bytes gives the 2352 bytes of kSectorBytes.
constexpr uint32_t kSectorFrames = 588;
constexpr uint32_t kSectorBytes = 2352;

// The minutes part is sector / 4500, since one minute is 75 × 60 sectors, and it is never wrapped.
// For example, sector 4600 gives 4600/4500 = 1, 4600/75 = 61 and 61 % 60 = 1, and 4600 % 75 = 25,
// so the result is "01:01:25".
std::string msf(uint32_t sector) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", sector / 4500, sector / 75 % 60, sector % 75);
    return text;
}

void appendSamples(std::ofstream &out, const std::vector<int16_t> &samples, bool bigEndian) {
    for (int16_t sample : samples) {
        // Casting to uint16_t first makes the shift by 8 logical, so -2 (0xfffe) is written as fe
        // ff in little-endian order.
        const auto value = static_cast<uint16_t>(sample);
        const char low = static_cast<char>(value & 0xff);
        const char high = static_cast<char>(value >> 8);
        const char bytes[2] = {bigEndian ? high : low, bigEndian ? low : high};
        out.write(bytes, 2);
    }
}

// Both branches advance the bin by exactly sectors × 2352 bytes: the filler has that many bytes,
// and an audio track has sectors × 588 × 2 samples of 2 bytes each.
void writeTrackBytes(std::ofstream &bin, const ImageTrack &track) {
    if (!track.audio) {
        const std::string filler(static_cast<size_t>(track.sectors) * kSectorBytes, '\x5a');
        bin.write(filler.data(), static_cast<std::streamsize>(filler.size()));
        return;
    }
    appendSamples(bin, trackSamples(track), false);
}

}  // namespace

ImageTrack tone(double hz, uint32_t sectors, std::string title) {
    ImageTrack track;
    track.hz = hz;
    track.sectors = sectors;
    track.title = std::move(title);
    return track;
}

ImageTrack dataTrack(uint32_t sectors) {
    ImageTrack track;
    track.sectors = sectors;
    track.audio = false;
    return track;
}

// Each frame's phase comes from its absolute index at 44100 Hz, so every track starts at phase 0.
// An amplitude of 20000 keeps both value and -value inside int16_t. For example, 75 sectors give
// 44100 frames, which is 88200 samples.
std::vector<int16_t> trackSamples(const ImageTrack &track) {
    const size_t frames = static_cast<size_t>(track.sectors) * kSectorFrames;
    std::vector<int16_t> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double phase = 2.0 * std::numbers::pi * track.hz * static_cast<double>(i) / 44100.0;
        const auto value = static_cast<int16_t>(std::lrint(20000.0 * std::sin(phase)));
        samples[2 * i] = value;
        samples[2 * i + 1] = static_cast<int16_t>(-value);
    }
    return samples;
}

void writeRawSamples(const std::filesystem::path &path, const std::vector<int16_t> &samples, bool bigEndian) {
    std::ofstream out(path, std::ios::binary);
    appendSamples(out, samples, bigEndian);
}

void writeWaveSamples(const std::filesystem::path &path, const std::vector<int16_t> &samples) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) {
        const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
        out.write(b, 4);
    };
    const auto u16 = [&](uint16_t v) {
        const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
        out.write(b, 2);
    };
    out.write("RIFF", 4);
    // The RIFF size counts everything after the size field: "WAVE" (4), the fmt chunk with its
    // header (8 + 16), the LIST chunk (8 + 4), the data header (8) and the samples.
    u32(4 + (8 + 16) + (8 + 4) + 8 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    u32(16);
    u16(1);       // PCM
    u16(2);       // channels
    u32(44100);   // rate
    // The byte rate is 44100 frames × 4 bytes per stereo 16-bit frame.
    u32(176400);  // bytes per second
    u16(4);       // block alignment
    u16(16);      // bits
    out.write("LIST", 4);  // a chunk to step over before the data
    u32(4);
    out.write("INFO", 4);
    out.write("data", 4);
    u32(dataBytes);
    appendSamples(out, samples, false);
}

std::filesystem::path writeCueImage(const std::filesystem::path &folder, const std::string &name,
                                    const ImageDisc &disc) {
    std::ofstream bin(folder / (name + ".bin"), std::ios::binary);
    std::ofstream cue(folder / (name + ".cue"));
    if (!disc.catalogue.empty()) cue << "CATALOG " << disc.catalogue << "\n";
    if (!disc.title.empty()) cue << "TITLE \"" << disc.title << "\"\n";
    if (!disc.performer.empty()) cue << "PERFORMER \"" << disc.performer << "\"\n";
    cue << "FILE \"" << name << ".bin\" BINARY\n";
    // start holds the running sum of earlier track lengths. For tracks of 75, 40 and 30 sectors,
    // the INDEX lines read 00:00:00, 00:01:00 and 00:01:40.
    uint32_t start = 0;
    for (size_t i = 0; i < disc.tracks.size(); ++i) {
        const ImageTrack &track = disc.tracks[i];
        char number[24];
        std::snprintf(number, sizeof number, "%02zu", i + 1);
        cue << "  TRACK " << number << (track.audio ? " AUDIO\n" : " MODE1/2352\n");
        if (!track.title.empty()) cue << "    TITLE \"" << track.title << "\"\n";
        cue << "    INDEX 01 " << msf(start) << "\n";
        // Track bytes are appended in the same order the cue lines are written, so each INDEX 01
        // points at that track's first byte in the bin. No PREGAP or INDEX 00 lines are ever
        // written.
        writeTrackBytes(bin, track);
        start += track.sectors;
    }
    // Both streams are closed and flushed by their destructors when this function returns, so
    // callers can open the image straight away.
    return folder / (name + ".cue");
}

}  // namespace velmor::test

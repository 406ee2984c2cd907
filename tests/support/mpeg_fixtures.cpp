/*
 * Builds MPEG test input by hand (frame header words, zero-filled frames, ID3v1 and ID3v2 tags).
 * It also drives the ffmpeg and ffprobe command-line tools through runCommand to make real encoded
 * files and reference frame counts. Frame lengths come from media::MpegFrameHeader, so hand-built
 * frames have the length the decoder itself computes.
 */
#include "mpeg_fixtures.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "mpeg_frame_header.h"

namespace velmor::test {

uint32_t mpegHeader(int versionCode, int layerBits, int bitrateIndex, int sampleRateIndex, int padding, int mode) {
    // Version bits 20-19: code 1 gives 11 (MPEG-1), 0 gives 10 (MPEG-2), 2 gives 00 (MPEG-2.5).
    // Bit 16 set means no CRC. Fields are shifted without masking, so each value must fit its
    // width; mpegHeader(1, 1, 9, 0) is 0xFFFB9000.
    const uint32_t bit20 = versionCode == 0 || versionCode == 1 ? 1u : 0u;
    const uint32_t bit19 = versionCode == 1 || versionCode == 3 ? 1u : 0u;
    return 0xFFE00000u | bit20 << 20 | bit19 << 19 | static_cast<uint32_t>(layerBits) << 17 | 1u << 16 |
           static_cast<uint32_t>(bitrateIndex) << 12 | static_cast<uint32_t>(sampleRateIndex) << 10 |
           static_cast<uint32_t>(padding) << 9 | static_cast<uint32_t>(mode) << 6;
}

std::vector<uint8_t> mpegFrame(uint32_t header) {
    const int length = media::MpegFrameHeader::decode(header).frameLength();
    // At least four bytes, so the header still fits when its decoded length is smaller; the header
    // goes in big-endian order.
    std::vector<uint8_t> f(static_cast<size_t>(length < 4 ? 4 : length), 0);
    f[0] = static_cast<uint8_t>(header >> 24);
    f[1] = static_cast<uint8_t>(header >> 16);
    f[2] = static_cast<uint8_t>(header >> 8);
    f[3] = static_cast<uint8_t>(header);
    return f;
}

void append(std::vector<uint8_t> &to, const std::vector<uint8_t> &bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

std::vector<uint8_t> id3v1Block(const std::string &title, uint8_t track, uint8_t genre) {
    std::vector<uint8_t> b(128, 0);
    std::memcpy(b.data(), "TAG", 3);
    std::memcpy(b.data() + 3, title.data(), title.size() < 30 ? title.size() : 30);
    std::memcpy(b.data() + 33, "Artist", 6);
    std::memcpy(b.data() + 93, "1999", 4);
    // Byte 125 stays zero, which marks the ID3v1.1 layout where byte 126 holds the track.
    b[126] = track;
    b[127] = genre;
    return b;
}

std::vector<uint8_t> id3v2Tag(const std::vector<uint8_t> &body) {
    const auto n = static_cast<uint32_t>(body.size());
    std::vector<uint8_t> t(10 + body.size(), 0);
    // Version 2.3.0 with no flags; the size counts only the body, in four 7-bit syncsafe bytes, so
    // a 200-byte body gives 0, 0, 1, 0x48.
    const uint8_t header[10] = {'I', 'D', '3', 3, 0, 0,
                                static_cast<uint8_t>((n >> 21) & 0x7F), static_cast<uint8_t>((n >> 14) & 0x7F),
                                static_cast<uint8_t>((n >> 7) & 0x7F), static_cast<uint8_t>(n & 0x7F)};
    std::copy(header, header + 10, t.begin());
    std::copy(body.begin(), body.end(), t.begin() + 10);
    return t;
}

std::optional<std::string> runCommand(const std::string &command) {
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    // A non-zero exit status yields nullopt even when output was read.
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

bool haveTool(const std::string &name) { return runCommand("command -v " + name + " >/dev/null 2>&1").has_value(); }

bool encodeWithFfmpeg(const std::filesystem::path &out, double seconds, int rate, int channels,
                      const std::string &codecArgs) {
    const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=" +
                            std::to_string(rate) + ":duration=" + std::to_string(seconds) + "' -ac " +
                            std::to_string(channels) + " " + codecArgs + " '" + out.string() + "' 2>&1";
    // Success needs both a zero exit status and the output file on disk; 2>&1 sends ffmpeg's
    // errors into the capture, where they are discarded.
    return runCommand(cmd).has_value() && std::filesystem::exists(out);
}

long ffprobeFrameCount(const std::filesystem::path &file) {
    const auto out = runCommand("ffprobe -v error -count_packets -select_streams a:0 -show_entries "
                                "stream=nb_read_packets -of csv=p=0 '" + file.string() + "'");
    if (!out) return -1;
    try {
        // std::stol skips leading whitespace and stops at the trailing newline; output with no
        // leading number throws, which gives -1.
        return std::stol(*out);
    } catch (...) {
        return -1;
    }
}

}  // namespace velmor::test

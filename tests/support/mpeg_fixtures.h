// MPEG test material: hand-built frames and encoder-made files with the reference counts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmor::test {

// A frame header word from its fields (versionCode: 1 MPEG-1, 0 MPEG-2, 2 MPEG-2.5).
uint32_t mpegHeader(int versionCode, int layerBits, int bitrateIndex, int sampleRateIndex, int padding = 0,
                    int mode = 0);
// One whole frame with that header and a zero body.
std::vector<uint8_t> mpegFrame(uint32_t header);
void append(std::vector<uint8_t> &to, const std::vector<uint8_t> &bytes);
// A 128-byte ID3v1 block.
std::vector<uint8_t> id3v1Block(const std::string &title, uint8_t track, uint8_t genre);
// An ID3v2 tag whose body is `body`.
std::vector<uint8_t> id3v2Tag(const std::vector<uint8_t> &body);

// Runs a shell command; its standard output, or nullopt when it fails.
std::optional<std::string> runCommand(const std::string &command);
bool haveTool(const std::string &name);
// Encodes a sine with ffmpeg; `codecArgs` e.g. "-c:a libmp3lame -b:a 128k". False when it fails.
bool encodeWithFfmpeg(const std::filesystem::path &out, double seconds, int rate, int channels,
                      const std::string &codecArgs);
// The number of MPEG frames ffprobe reads from the file (its packet count), or -1.
long ffprobeFrameCount(const std::filesystem::path &file);

}  // namespace velmor::test

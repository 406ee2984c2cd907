// A 16-bit stereo WAV file whose header is valid after every write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velmor::platform {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter &) = delete;
    WavWriter &operator=(const WavWriter &) = delete;

    bool open(const std::string &path, uint32_t rate);
    // Appends float stereo frames (clipped to 16 bits) and rewrites the header sizes.
    void write(const float *frames, uint32_t count);
    void close();

private:
    void writeHeader();

    std::FILE *file_ = nullptr;
    uint32_t rate_ = 44100;
    uint64_t dataBytes_ = 0;
    std::vector<int16_t> pcm_;
};

}  // namespace velmor::platform

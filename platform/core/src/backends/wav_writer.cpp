/*
 * Writes a 16-bit stereo PCM WAV file. Open writes the 44-byte header, each write appends samples
 * and rewrites the header with the new data size, and close rewrites it once more, so the file
 * stays readable after every write.
 */
#include "backends/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmor::platform {

namespace {

void putU32(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void putU16(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The RIFF size field holds 36 plus the data size, so the data size is capped to keep that sum
// within 32 bits.
constexpr uint32_t kMaxData = 0xFFFFFFFFu - 36u;

}  // namespace

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::string &path, uint32_t rate) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    rate_ = rate;
    dataBytes_ = 0;
    writeHeader();
    return true;
}

void WavWriter::writeHeader() {
    uint8_t h[44];
    const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes_, kMaxData));
    std::memcpy(h, "RIFF", 4);
    putU32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putU32(h + 16, 16);
    putU16(h + 20, 1);  // PCM
    putU16(h + 22, 2);
    putU32(h + 24, rate_);
    // Byte rate: 2 channels of 2 bytes each, so 44100 Hz gives 176400.
    putU32(h + 28, rate_ * 4);
    putU16(h + 32, 4);
    putU16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    putU32(h + 40, data);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    // Returns to the end so the next write appends after the samples.
    std::fseek(file_, 0, SEEK_END);
}

void WavWriter::write(const float *frames, uint32_t count) {
    if (!file_) return;
    // count is in stereo frames, so frames must hold two floats per frame.
    pcm_.resize(static_cast<size_t>(count) * 2);
    for (size_t i = 0; i < pcm_.size(); ++i) {
        const float v = std::clamp(frames[i], -1.0f, 1.0f);
        // Scaling by 32767 maps -1 and 1 to -32767 and 32767, inside int16 range.
        pcm_[i] = static_cast<int16_t>(std::lrint(v * 32767.0f));
    }
    std::fwrite(pcm_.data(), sizeof(int16_t), pcm_.size(), file_);
    dataBytes_ += pcm_.size() * sizeof(int16_t);
    writeHeader();
    std::fflush(file_);
}

void WavWriter::close() {
    if (!file_) return;
    writeHeader();
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace velmor::platform

/*
 * Test helpers that turn a file path or a caller-owned byte vector into a `platform::Input` and
 * hand it to `platform::openStream`, then drain the resulting Source into interleaved float Audio
 * with `decodeAll`; callers open first and pass the Source on, and the memory variant depends on
 * the vector outliving the Source.
 */
#include "decoding.h"

#include <algorithm>
#include <cmath>

namespace velmor::test {

// Requests blocks of at most 4096 frames until `read` returns zero or less, or until `maxFrames`
// frames are collected (negative means no limit); with maxFrames 1000 a single request of 1000
// frames is made.
Audio decodeAll(platform::Source &source, int64_t maxFrames) {
    Audio audio{static_cast<int>(source.sampleRate()), static_cast<int>(source.channelCount()), {}};
    std::vector<float> block(4096 * source.channelCount());
    int64_t total = 0;
    while (maxFrames < 0 || total < maxFrames) {
        int64_t want = 4096;
        if (maxFrames >= 0) want = std::min<int64_t>(want, maxFrames - total);
        const int64_t got = source.read(block.data(), want);
        if (got <= 0) break;
        // `got` counts frames, so got × channels interleaved samples are appended.
        audio.samples.insert(audio.samples.end(), block.begin(), block.begin() + got * audio.channels);
        total += got;
    }
    return audio;
}

std::unique_ptr<platform::Source> openFile(const std::filesystem::path &path, uint32_t flags, int32_t *error) {
    platform::Input input;
    input.path = path.string();
    return platform::openStream(input, flags, error);
}

std::unique_ptr<platform::Source> openMemory(const std::vector<uint8_t> &bytes, uint32_t flags, int32_t *error) {
    platform::Input input;
    input.inMemory = true;
    // Only the pointer is stored in the Input, so `bytes` must stay alive while the Source is
    // used.
    input.memory = bytes.data();
    input.length = bytes.size();
    return platform::openStream(input, flags, error);
}

// Compares only up to the shorter length, so extra samples in either signal are ignored.
double largestDifference(const std::vector<float> &a, const std::vector<float> &b) {
    double worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::fabs(double(a[i]) - b[i]));
    return worst;
}

}  // namespace velmor::test

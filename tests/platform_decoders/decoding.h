// Helpers for the decoder tests: pull a whole Source, open fixtures from file or memory.
#pragma once

#include <memory>
#include <vector>

#include "decoders.h"
#include "fixtures.h"

namespace velmor::test {

// Reads `source` to its end (or `maxFrames`) into interleaved float audio.
Audio decodeAll(platform::Source &source, int64_t maxFrames = -1);

// Opens a stream from a file or from a memory image of `bytes` (kept alive by the caller).
std::unique_ptr<platform::Source> openFile(const std::filesystem::path &path, uint32_t flags, int32_t *error);
std::unique_ptr<platform::Source> openMemory(const std::vector<uint8_t> &bytes, uint32_t flags, int32_t *error);

// Largest absolute sample difference over the common length of two signals.
double largestDifference(const std::vector<float> &a, const std::vector<float> &b);

}  // namespace velmor::test

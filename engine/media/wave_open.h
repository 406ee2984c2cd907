// Opening a RIFF WAVE file: the format record, where the sample data lies and how many sample
// frames it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "byte_source.h"
#include "user_prompt.h"

namespace velmor::media {

enum WaveOpenResult : int {
    kWaveOk = 0,
    kWaveNoFormat = 1,     // the file has no "fmt " chunk
    kWaveNoRecord = 4,     // no result record was given
    kWaveCannotOpen = 6,   // not a RIFF WAVE file, or the format chunk cannot be read
    kWaveNoMemory = 7,     // no memory for the format record
    kWaveDeclined = 8,     // the user declined to load a damaged file
};

struct WaveInfo {
    uint32_t flags = 0;
    std::unique_ptr<ByteSource> file;  // open after a success until the close
    uint32_t dataOffset = 0;
    uint32_t dataSize = 0;
    int64_t sampleCount = -1;          // -1 until known
    std::vector<uint8_t> format;       // the format chunk, at least 18 bytes, zero-filled
};

// Opens `path` and fills `info`; the prompt is asked about damaged chunk sizes and a missing
// "fact" chunk of a compressed format.
int wioFileOpen(WaveInfo *info, const std::string &path, uint32_t flags, const UserPrompt &prompt);
// The same over an already opened source (memory images, fuzzing).
int wioOpenSource(WaveInfo *info, std::unique_ptr<ByteSource> source, uint32_t flags, const UserPrompt &prompt);
// Closes the file, frees the format record and clears the record; 4 without a record.
int wioFileClose(WaveInfo *info);

}  // namespace velmor::media

// CSound: a player's wave file reader. It keeps the format record, the data size and the sample
// count of the last wave file loaded, and describes the format in words.
//
// Only the header information is kept: nothing in the engine reads the sample data through it.
// Thread contract: owned by its player and used under the player's guard only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "number_separators.h"
#include "object.h"
#include "user_prompt.h"

namespace velmor::engine {

class CSound : public CObject {
public:
    CSound() = default;
    const char *className() const override { return "CSound"; }

    // Loads the wave file at `path`; false (and empty) when it cannot be opened or parsed.
    // Damaged files are put to `prompt` as questions; a refused file is reported through it.
    bool load(const std::string &path, const media::UserPrompt &prompt);
    void unload();
    virtual bool isLoaded() const { return loaded_; }

    // "Name; details": the format name and the rate, bits and channels, with `separators`.
    std::string describeFormat(media::NumberSeparators separators) const;
    std::string describeFormat() const { return describeFormat(media::userNumberSeparators()); }

    uint32_t formatSize() const { return formatSize_; }
    uint32_t dataSize() const { return dataSize_; }
    uint32_t sampleCount() const { return sampleCount_; }
    uint16_t formatTag() const;
    uint16_t channels() const;
    uint32_t samplesPerSecond() const;
    uint32_t averageBytesPerSecond() const;
    uint16_t blockAlign() const;
    uint16_t bitsPerSample() const;
    const std::vector<uint8_t> &format() const { return format_; }

private:
    bool loaded_ = false;
    std::vector<uint8_t> format_;  // formatSize_ bytes of the file's format chunk
    uint32_t formatSize_ = 0;
    uint32_t dataSize_ = 0;
    uint32_t sampleCount_ = 0;
};

}  // namespace velmor::engine

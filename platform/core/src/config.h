// Library-wide settings (BASS_SetConfig / BASS_GetConfig). Any thread may read or write them.
#pragma once

#include <atomic>
#include <cstdint>

namespace velmor::platform {

struct Config {
    std::atomic<uint32_t> bufferMs{500};       // how far decoding runs ahead of playback
    std::atomic<uint32_t> updatePeriodMs{10};  // mixer block length of devices initialised later
    std::atomic<uint32_t> maxVolume{100};      // the attribute value that means full volume
};

Config &config();

// Applies a setting; returns false for an unknown option or a value out of range.
bool setConfigOption(uint32_t option, uint32_t value);
// The value in force; false for an unknown option.
bool configOption(uint32_t option, uint32_t *value);

}  // namespace velmor::platform

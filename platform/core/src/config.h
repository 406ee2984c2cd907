// Library-wide settings (BASS_SetConfig / BASS_GetConfig). Any thread may read or write them.
#pragma once

#include <atomic>
#include <cstdint>

namespace velmor::platform {

struct Config {
    std::atomic<uint32_t> bufferMs{500};       // how far decoding runs ahead of playback
    std::atomic<uint32_t> updatePeriodMs{10};  // mixer block length of devices initialised later
    std::atomic<uint32_t> maxVolume{100};      // the attribute value that means full volume
    // URL streams (proxies come from the usual http_proxy / https_proxy / no_proxy variables).
    std::atomic<uint32_t> netTimeoutMs{5000};      // to reach the server
    std::atomic<uint32_t> netBufferMs{5000};       // of a live stream kept ahead of playback
    std::atomic<uint32_t> netReadTimeoutMs{5000};  // for the next byte once connected
    std::atomic<uint32_t> netPrebufferMs{300};     // buffered before playing and after a stall
};

Config &config();

// Applies a setting; returns false for an unknown option or a value out of range.
bool setConfigOption(uint32_t option, uint32_t value);
// The value in force; false for an unknown option.
bool configOption(uint32_t option, uint32_t *value);

}  // namespace velmor::platform

// The sound-card mixers of this host: ALSA control devices and their playback volume elements.
// Every call opens the mixer afresh, so it reads what the card (or sound server) holds now.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmor::engine {

struct HostMixer {
    std::string control;      // ALSA control device ("hw:0", "default")
    std::string productName;  // the card's (or sound server's) name
    std::string waveElement;  // the wave-out line's element; empty when the mixer has none
};

inline constexpr const char *kSpeakersElement = "Master";

// One mixer per sound card ("PCM" is its wave-out line), then the default device's mixer when
// it is a sound-server plug-in with a "Master" element (which then is its wave-out line too:
// the server plays every stream through it). False when a card's mixer cannot be opened; `out`
// then holds the mixers before it.
bool listHostMixers(std::vector<HostMixer> *out);

// The element's volume on a 0..65535 scale laid over its own range (first channel), or -1 when
// the mixer or the element cannot be reached.
int32_t readMixerVolume(const std::string &control, const std::string &element);
// Sets every channel of the element; the first channel's previous value, or -1 (nothing changed).
int32_t writeMixerVolume(const std::string &control, const std::string &element, uint16_t value);

}  // namespace velmor::engine

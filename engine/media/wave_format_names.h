// Names of wave format tags.
#pragma once

#include <cstdint>
#include <string>

namespace velmor::media {

// The registered name of `tag`, or "[tag] (unknown)".
std::string waveFormatName(uint16_t tag);

}  // namespace velmor::media

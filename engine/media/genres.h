// Names of the ID3v1 genre numbers.
#pragma once

#include <cstdint>

namespace velmor::media {

inline constexpr int kGenreCount = 148;

// The name of genre `number`; "Unknown" for 148 and above.
const char *genreName(uint8_t number);

}  // namespace velmor::media

// Float samples to 16-bit: the inverse of the sources' 1/32768 scaling, so 16-bit audio comes
// back as it was; rounded to nearest, clamped to the 16-bit range.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmor::platform {

void floatToPcm16(const float *in, int16_t *out, size_t samples);

}  // namespace velmor::platform

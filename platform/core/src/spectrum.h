// FFT magnitudes for BASS_ChannelGetData.
#pragma once

#include <cstdint>

namespace velmor::platform {

// Magnitudes of a Hann-windowed real FFT of `size` mono samples (512, 1024 or 2048), scaled so
// that a full-scale sine centred on a bin gives 1.0. Writes size / 2 values. Any thread.
bool fftMagnitudes(const float *mono, uint32_t size, float *out);

}  // namespace velmor::platform

// Initialising the listed output devices and answering questions about them.
#pragma once

#include <cstdint>

namespace velmor::engine {

// Initialises every listed output once in the life of the engine (djInitOutputs). With the
// latency switch on, every output is first opened with latency measurement, measured and
// closed again. `window` is handed to the platform as is.
void initialiseOutputs(uint32_t window, int16_t bufferLength);

// -3 no such output, -5 not initialised, -48 unknown, else the latency in ms.
int32_t outputLatency(int16_t output);
// -3, -5, -48 as above, else the platform's update period plus the minimum buffer, in ms.
int32_t outputMinimumBuffer(int16_t output);

}  // namespace velmor::engine

// libFuzzer target: the MPEG frame scan over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "mpeg_analyzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto result = velmor::media::analyzeMpegBytes(data, size);
    // Every counted frame is at least 24 bytes long (MPEG-2 Layer III, 8 kbit/s, 24 kHz).
    if (result.analysis.frameCount > static_cast<int32_t>(size / 24) + 1) __builtin_trap();
    return 0;
}

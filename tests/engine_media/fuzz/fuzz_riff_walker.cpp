// libFuzzer target: opening arbitrary bytes as a wave file; the first byte decides whether the
// user answers the questions with Yes.
#include <cstddef>
#include <cstdint>

#include "byte_source.h"
#include "wave_open.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const int32_t answer = data[0] & 1;
    velmor::media::WaveInfo info;
    const int code = velmor::media::wioOpenSource(
        &info, velmor::media::memorySource(data + 1, size - 1), 0,
        [answer](const std::string &, const std::string &, int32_t) { return answer; });
    if (code == 0 && info.format.size() < 18) __builtin_trap();
    velmor::media::wioFileClose(&info);
    return 0;
}

// libFuzzer target for the radio metadata parser: the first byte picks the block interval, the
// second the size of the pieces the rest is fed in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "icy_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const uint32_t metaint = data[0];
    const size_t piece = data[1] + 1u;
    data += 2;
    size -= 2;
    size_t audio = 0;
    velmor::platform::IcyDemux demux(
        metaint, [&](const uint8_t *, size_t bytes) { audio += bytes; },
        [](std::string block) {
            const auto fields = velmor::platform::icyFields(block);
            (void)velmor::platform::icyField(fields, "StreamTitle");
        });
    for (size_t at = 0; at < size; at += piece) demux.feed(data + at, size - at < piece ? size - at : piece);
    // The whole stream also parses as one block.
    (void)velmor::platform::icyFields(std::string(reinterpret_cast<const char *>(data), size));
    if (audio > size) __builtin_trap();  // more audio out than bytes in
    return 0;
}

// Fuzzes the core's decoders with memory images: any bytes open cleanly or fail with an
// error, and whatever opens decodes, seeks and decodes again without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "decoders.h"

namespace {

void exercise(velmor::platform::Source &source) {
    std::vector<float> block(1024 * source.channelCount());
    int64_t total = 0;
    for (int64_t got; total < 44100 * 20 && (got = source.read(block.data(), 1024)) > 0;) total += got;
    const int64_t length = source.lengthFrames();
    if (length > 0) source.seek(static_cast<uint64_t>(length / 2));
    source.read(block.data(), 1024);
    source.seek(0);
    source.read(block.data(), 1024);
    for (uint32_t type = 0; type < 6; ++type) source.tags(type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace velmor::platform;
    Input input;
    input.inMemory = true;
    input.memory = data;
    input.length = size;
    int32_t error = 0;
    if (auto source = openStream(input, VP_STREAM_ACCURATE, &error)) exercise(*source);
    else if (error == VP_OK) std::abort();  // a failure must say why
    if (auto module = openModule(input, 0, 44100, &error)) exercise(*module);
    else if (error == VP_OK) std::abort();
    return 0;
}

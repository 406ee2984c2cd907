// Fuzzes the FFmpeg Source with memory images: any bytes open cleanly or fail with an error,
// and whatever opens decodes, seeks and decodes again without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ffmpeg_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace velmor::platform;
    Input input;
    input.inMemory = true;
    input.memory = data;
    input.length = size;
    int32_t error = 0;
    auto source = ext::openFfmpeg(input, 0, &error);
    if (!source) {
        if (error == VP_OK) std::abort();  // a failure must say why
        return 0;
    }
    std::vector<float> block(1024 * source->channelCount());
    int64_t total = 0;
    for (int64_t got; total < 48000 * 20 && (got = source->read(block.data(), 1024)) > 0;) total += got;
    if (source->lengthFrames() > 0) source->seek(static_cast<uint64_t>(source->lengthFrames() / 2));
    source->read(block.data(), 1024);
    source->seek(0);
    source->read(block.data(), 1024);
    return 0;
}

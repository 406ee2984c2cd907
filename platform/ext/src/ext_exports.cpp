// The ext library's exported name: a thin shim from the C interface to the FFmpeg Source and
// the core's channel factory.
#include "ffmpeg_source.h"
#include "velmor/api_guard.h"
#include "velmor/source.h"

using namespace velmor::platform;

extern "C" VP_EXPORT VpHandle BASS_WMA_StreamCreateFile(VpBool mem, const void *file, uint64_t offset, uint64_t length,
                                                        uint32_t flags) {
    return guarded<VpHandle>(0, [&]() -> VpHandle {
        Input input;
        input.inMemory = mem != 0;
        input.offset = offset;
        input.length = length;
        if (input.inMemory) {
            input.memory = file;
        } else if (file) {
            input.path = static_cast<const char *>(file);
        } else {
            setError(VP_ERROR_FILEOPEN);
            return 0;
        }
        int32_t error = VP_OK;
        auto source = ext::openFfmpeg(input, flags, &error);
        if (!source) {
            setError(error);
            return 0;
        }
        return createChannel(std::move(source), flags);  // sets the error code either way
    });
}

// Exports: memory windows.
#include "api_guard.h"
#include "dj_api.h"
#include "memory_windows.h"

using namespace velmor::engine;

extern "C" {

// The value given to guarded is the export's fallback result; here it is 0, the same value a
// refused size gives.
DJ_API uint32_t djCreateMemoryWindow(int32_t width, int32_t height) {
    return guarded<uint32_t>(0u, [&] { return createMemoryWindow(width, height); });
}

DJ_API int32_t djResizeMemoryWindow(uint32_t window, int32_t width, int32_t height) {
    // The fallback is DJ_ERR_MEMORY, while the resize itself answers DJ_ERR_RANGE for an unknown
    // handle or bad size.
    return guarded<int32_t>(DJ_ERR_MEMORY, [&] { return resizeMemoryWindow(window, width, height); });
}

DJ_API const uint32_t *djGetMemoryWindowPixels(uint32_t window, int32_t *width, int32_t *height) {
    // A null fallback matches what an unknown handle returns.
    return guarded<const uint32_t *>(nullptr, [&] { return memoryWindowPixels(window, width, height); });
}

DJ_API int32_t djDestroyMemoryWindow(uint32_t window) {
    return guarded<int32_t>(DJ_ERR_RANGE, [&] { return destroyMemoryWindow(window); });
}

}  // extern "C"

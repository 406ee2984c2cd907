// Memory windows: windows that live in the engine's memory, for hosts that paint the picture
// themselves and for tests that read it pixel by pixel (the djCreateMemoryWindow family).
//
// Thread contract: every function may be called from any thread. Each window has its own lock;
// the engine draws into a window only under that lock, and the picture a host reads is a copy
// taken under it, so a host never sees a half-drawn frame or a freed buffer.
#pragma once

#include <cstdint>

#include "window.h"

namespace velmor::engine {

// A new window of that size (both at least 1), cleared to black: its handle (high bit set), or
// 0 when the size is out of range or no handle is left.
uint32_t createMemoryWindow(int32_t width, int32_t height);

// 0, or DJ_ERR_RANGE for an unknown handle or a size below 1. The picture keeps its top-left
// part; new pixels are black. Displays keep drawing at their old size until they are rebuilt.
int32_t resizeMemoryWindow(uint32_t window, int32_t width, int32_t height);

// The picture as it is now (0x00RRGGBB, top row first), copied into a buffer of the window that
// changes only at this call; the pointer stays valid until the next resize or destroy. Null for
// an unknown handle.
const uint32_t *memoryWindowPixels(uint32_t window, int32_t *width, int32_t *height);

// 0, or DJ_ERR_RANGE for an unknown handle. Displays on it are skipped from then on.
int32_t destroyMemoryWindow(uint32_t window);

const WindowBackend &memoryWindowBackend();

}  // namespace velmor::engine

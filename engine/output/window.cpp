/*
 * Picks a window's back end from the handle's high bit: memory windows when it is set, X11
 * otherwise.
 */
#include "window.h"

#include "memory_windows.h"
#include "x11_windows.h"

namespace velmor::engine {

const WindowBackend &windowBackend(uint32_t window) {
    return (window & kMemoryWindowBit) != 0 ? memoryWindowBackend() : x11WindowBackend();
}

}  // namespace velmor::engine

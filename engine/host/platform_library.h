// Looking up an exported name in a loaded platform library (loaded by PlatformLoader).
#pragma once

namespace velmor::engine {

// The address of `name` in `library`; null when the library does not export it.
void *librarySymbol(void *library, const char *name);

}  // namespace velmor::engine

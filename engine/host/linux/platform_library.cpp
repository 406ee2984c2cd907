/*
 * Looks up a symbol in a dlopen handle through dlsym.
 */
#include "platform_library.h"

#include <dlfcn.h>

namespace velmor::engine {

void *librarySymbol(void *library, const char *name) { return dlsym(library, name); }

}  // namespace velmor::engine

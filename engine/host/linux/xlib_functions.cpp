/*
 * Binds the libX11 functions named in VELMOR_XLIB_FUNCTIONS at run time through dlopen and dlsym,
 * once per process.
 */
#include "xlib_functions.h"

#include <dlfcn.h>

namespace velmor::engine {

namespace {

const XlibFunctions *load() {
    static XlibFunctions functions;
    void *library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    bool complete = true;
// Each listed name is looked up in turn; a single missing name makes load return null for the
// whole table.
#define VELMOR_XLIB_BIND(name)                                                          \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, #name)); \
    complete = complete && functions.name != nullptr;
    VELMOR_XLIB_FUNCTIONS(VELMOR_XLIB_BIND)
#undef VELMOR_XLIB_BIND
    return complete ? &functions : nullptr;
}

}  // namespace

const XlibFunctions *xlib() {
    // C++ runs this static initialiser only once, even with concurrent callers, so a null result
    // is remembered too.
    static const XlibFunctions *const loaded = load();
    return loaded;
}

}  // namespace velmor::engine

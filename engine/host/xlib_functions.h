// The few libX11 functions the engine draws with, bound at run time.
#pragma once

#include <X11/Xlib.h>

namespace velmor::engine {

#define VELMOR_XLIB_FUNCTIONS(X)                                                                        \
    X(XOpenDisplay) X(XGetWindowAttributes) X(XCreateGC) X(XFreeGC) X(XSetForeground)                   \
    X(XSetLineAttributes) X(XFillRectangle) X(XDrawLines) X(XInitImage) X(XPutImage) X(XFlush) X(XSync) \
    X(XSetErrorHandler)

struct XlibFunctions {
#define VELMOR_XLIB_MEMBER(name) decltype(&::name) name = nullptr;
    VELMOR_XLIB_FUNCTIONS(VELMOR_XLIB_MEMBER)
#undef VELMOR_XLIB_MEMBER
};

// libX11's functions, loaded at the first call; null when libX11 or one of them is missing.
// The library stays loaded for the life of the process.
const XlibFunctions *xlib();

}  // namespace velmor::engine

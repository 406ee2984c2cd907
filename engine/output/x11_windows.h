// X11 windows: a handle without the high bit is a window id on the display named by DISPLAY.
//
// The engine draws through a connection of its own, opened on first use with libX11 loaded at
// run time, so the engine loads and runs on a machine without X: there, and whenever the
// display cannot be opened, no X11 handle is a window and displays on them are skipped.
//
// Thread contract: any thread; one lock serialises the engine's use of its connection. X
// errors on that connection (a window closed by its owner while a display draws into it) are
// swallowed; errors on the host's own connections go to the handler the host had installed.
#pragma once

#include "window.h"

namespace velmor::engine {

const WindowBackend &x11WindowBackend();

}  // namespace velmor::engine

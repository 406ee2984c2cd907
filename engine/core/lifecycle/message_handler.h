// Messages the engine shows to a person go to a handler the host installs
// (djSetMessageHandler); without one, the text goes to stderr and the safe answer is taken.
#pragma once

#include <cstdint>

#include "dj_api.h"

namespace velmor::engine {

// Installs `handler` (null removes it) and returns the previous one.
DjMessageHandler setMessageHandler(DjMessageHandler handler);

// Shows a message: DJ_MESSAGE_OK or DJ_MESSAGE_YES_NO buttons. Returns 1 for OK/Yes, 0 for No.
// Runs the handler on this thread; never call it with an engine lock held.
int32_t showMessage(const char *caption, const char *text, int32_t buttons);

}  // namespace velmor::engine

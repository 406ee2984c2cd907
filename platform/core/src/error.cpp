/*
 * Keeps the last error code separately for each thread, starting at VP_OK.
 */
#include "error.h"

namespace velmor::platform {

namespace {
thread_local int32_t threadError = VP_OK;
}

void setError(int32_t code) { threadError = code; }

int32_t lastError() { return threadError; }

}  // namespace velmor::platform

// Per-thread error codes, and the guard that keeps exceptions from crossing the C interface.
#pragma once

#include <cstdint>

#include "velmor/api_guard.h"
#include "velmor/source.h"

namespace velmor::platform {

int32_t lastError();

// Sets `code` and returns `result`: `return fail(VP_ERROR_HANDLE, 0);`
template <class T>
T fail(int32_t code, T result) {
    setError(code);
    return result;
}

// Clears the error and returns `result`.
template <class T>
T succeed(T result) {
    setError(VP_OK);
    return result;
}

}  // namespace velmor::platform

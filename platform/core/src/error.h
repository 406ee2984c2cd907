// Per-thread error codes and the guard that keeps exceptions from crossing the C interface.
#pragma once

#include <cstdint>
#include <new>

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

// Runs `body`; an escaping exception becomes an error code and `failure`.
template <class T, class Body>
T guarded(T failure, Body &&body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        setError(VP_ERROR_MEM);
    } catch (...) {
        setError(VP_ERROR_UNKNOWN);
    }
    return failure;
}

}  // namespace velmor::platform

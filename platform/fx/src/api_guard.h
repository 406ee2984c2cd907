// The one way the exported fx functions turn exceptions into the thread's error code: none may
// cross the C interface.
#pragma once

#include <new>

#include "velmor/source.h"

namespace velmor::platform::fx {

template <typename Result, typename Body>
Result guarded(Result failure, Body body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        setError(VP_ERROR_MEM);
    } catch (...) {
        setError(VP_ERROR_UNKNOWN);
    }
    return failure;
}

}  // namespace velmor::platform::fx

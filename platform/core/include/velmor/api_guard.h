// The one way the platform libraries keep exceptions from crossing the C interface: every
// exported body runs inside guarded(), which turns an escaping exception into the calling
// thread's error code and the function's failure value.
#pragma once

#include <new>

#include "velmor/source.h"

namespace velmor::platform {

template <typename Result, typename Body>
Result guarded(Result failure, Body &&body) noexcept {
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

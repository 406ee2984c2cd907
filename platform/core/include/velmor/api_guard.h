// The one way the platform libraries keep exceptions from crossing the C interface: every
// exported body runs inside guarded(), which turns an escaping exception into the calling
// thread's error code and the function's failure value, and notes what it caught in the
// platform's log (stderr when VELMOR_PLATFORM_LOG is set).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <source_location>

#include "velmor/source.h"

namespace velmor::platform {

inline void logCaughtException(const std::source_location &where, const char *what) noexcept {
    if (std::getenv("VELMOR_PLATFORM_LOG"))
        std::fprintf(stderr, "velmor platform: %s: exception caught: %s\n", where.function_name(), what);
}

template <typename Result, typename Body>
Result guarded(Result failure, Body &&body,
               const std::source_location &where = std::source_location::current()) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        logCaughtException(where, "out of memory");
        setError(VP_ERROR_MEM);
    } catch (const std::exception &caught) {
        logCaughtException(where, caught.what());
        setError(VP_ERROR_UNKNOWN);
    } catch (...) {
        logCaughtException(where, "not a standard exception");
        setError(VP_ERROR_UNKNOWN);
    }
    return failure;
}

}  // namespace velmor::platform

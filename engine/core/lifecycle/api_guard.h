// Keeps exceptions from crossing the C interface: every exported function body runs inside
// guarded(), which turns any exception into the function's failure value and traces what it
// caught (with the name of the export it ran in).
#pragma once

#include <exception>
#include <source_location>
#include <utility>

#include "trace.h"

namespace velmor::engine {

// Traces the exception being handled; call only inside a catch block.
inline void traceCurrentException(const std::source_location &where) noexcept {
    try {
        throw;
    } catch (const std::exception &caught) {
        traceCaughtException(where.function_name(), caught.what());
    } catch (...) {
        traceCaughtException(where.function_name(), "not a standard exception");
    }
}

template <typename Result, typename Body>
Result guarded(Result onFailure, Body &&body,
               const std::source_location &where = std::source_location::current()) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        traceCurrentException(where);
        return onFailure;
    }
}

template <typename Body>
void guardedVoid(Body &&body, const std::source_location &where = std::source_location::current()) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        traceCurrentException(where);
    }
}

}  // namespace velmor::engine

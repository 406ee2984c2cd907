// Keeps exceptions from crossing the C interface: every exported function body runs inside
// guarded(), which turns any exception into the function's failure value.
#pragma once

#include <utility>

namespace velmor::engine {

template <typename Result, typename Body>
Result guarded(Result onFailure, Body &&body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return onFailure;
    }
}

template <typename Body>
void guardedVoid(Body &&body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

}  // namespace velmor::engine

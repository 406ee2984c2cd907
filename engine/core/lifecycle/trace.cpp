#include "trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmor::engine {

namespace {

bool traceEnabled() {
    static const bool enabled = std::getenv("VELMOR_ENGINE_LOG") != nullptr;
    return enabled;
}

}  // namespace

void trace(const char *text) {
    if (!traceEnabled()) return;
    // The progress texts carry their own line ends, which a log line does without.
    const std::size_t length = std::strcspn(text, "\r\n");
    if (length > 0) std::fprintf(stderr, "velmor engine: %.*s\n", static_cast<int>(length), text);
}

void traceCaughtException(const char *function, const char *what) {
    if (traceEnabled()) std::fprintf(stderr, "velmor engine: %s: exception caught: %s\n", function, what);
}

}  // namespace velmor::engine

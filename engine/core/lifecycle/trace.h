// The engine's trace: fixed progress texts of start-up and shutdown, and what the C edge caught.
// Silent unless VELMOR_ENGINE_LOG is set; then each text is one line on stderr.
#pragma once

namespace velmor::engine {

void trace(const char *text);

// Notes an exception that an export caught and turned into its failure value.
void traceCaughtException(const char *function, const char *what);

}  // namespace velmor::engine

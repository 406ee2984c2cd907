// The engine's trace sink: fixed progress texts of start-up and shutdown go here and are
// discarded (kept as one function so a debugging build can route them somewhere).
#pragma once

namespace velmor::engine {

void trace(const char *text);

}  // namespace velmor::engine

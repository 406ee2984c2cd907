#include "trace.h"

namespace velmor::engine {

void trace(const char * /*text*/) {}

}  // namespace velmor::engine

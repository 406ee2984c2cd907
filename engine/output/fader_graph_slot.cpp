#include "fader_graph_slot.h"

namespace velmor::engine {

// The faders' entries go here.
const FaderGraphOperations &faderGraphOperations() {
    static const FaderGraphOperations operations{};
    return operations;
}

}  // namespace velmor::engine

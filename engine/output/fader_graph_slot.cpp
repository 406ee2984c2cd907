/*
 * Returns a table built once, on first call, with all five fader graph functions from
 * fader_graphs.h.
 */
#include "fader_graph_slot.h"

#include "fader_graphs.h"

namespace velmor::engine {

const FaderGraphOperations &faderGraphOperations() {
    static const FaderGraphOperations operations{
        &createFaderGraph, &showFaderGraph, &faderGraphConfig, &setFaderGraphConfig, &setFaderGraphWindow,
    };
    return operations;
}

}  // namespace velmor::engine

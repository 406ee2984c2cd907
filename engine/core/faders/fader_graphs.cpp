/*
 * Reaches a fader's graph by the fader's number and works on it under the fader's lock, so each
 * call sees the graph either fully there or absent. A missing fader gives kNoSuchFader, nullptr or
 * nothing. A missing graph mostly makes the call do nothing while still reporting DJ_OK.
 */
#include "fader_graphs.h"

#include <mutex>

#include "fader.h"
#include "fader_graph.h"
#include "fader_graph_slot.h"
#include "faders.h"

namespace velmor::engine {

int32_t createFaderGraph(int16_t number, uint32_t window) {
    CFader *fader = findFader(number);
    if (!fader) return kNoSuchFader;
    std::lock_guard lock(fader->mutex);
    // A second create for a fader that already has a graph returns the same code as a missing
    // fader and leaves the existing graph as it is.
    if (fader->graph) return kNoSuchFader;
    fader->graph = makeOwned<CFaderGraph>(window, fader->config);
    return DJ_OK;
}

int32_t showFaderGraph(int16_t number, bool show) {
    CFader *fader = findFader(number);
    if (!fader) return kNoSuchFader;
    std::lock_guard lock(fader->mutex);
    if (fader->graph) fader->graph->show(show);
    return DJ_OK;
}

FaderGraphConfig *faderGraphConfig(int16_t number) {
    CFader *fader = findFader(number);
    if (!fader) return nullptr;
    std::lock_guard lock(fader->mutex);
    // The pointer is returned after the lock is released; it points into the graph the fader owns.
    return fader->graph ? &fader->graph->config : nullptr;
}

int32_t setFaderGraphConfig(int16_t number, const FaderGraphConfig &record) {
    CFader *fader = findFader(number);
    if (!fader) return kNoSuchFader;
    std::lock_guard lock(fader->mutex);
    // A record is taken only when the graph has a window; otherwise it is dropped without an
    // error.
    if (fader->graph && fader->graph->window != 0) fader->graph->config = record;
    return DJ_OK;
}

void setFaderGraphWindow(int16_t number, uint32_t window) {
    CFader *fader = findFader(number);
    if (!fader) return;
    std::lock_guard lock(fader->mutex);
    if (!fader->graph) return;
    fader->graph->window = window;
    fader->graph->build();
}

}  // namespace velmor::engine

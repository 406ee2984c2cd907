// The fader graph (display kind 4) belongs to a fader; the faders fill this table with their
// operations. Until they do, every entry is empty and the feedback exports answer for kind 4 as
// for a fader that does not exist.
#pragma once

#include <cstdint>

#include "dj_api.h"

namespace velmor::engine {

struct FaderGraphOperations {
    // 0, or kNoSuchFader (-100) for no such fader or one that has a graph already.
    int32_t (*create)(int16_t fader, uint32_t window) = nullptr;
    // 0, or -100 for no such fader; draws or clears the graph.
    int32_t (*show)(int16_t fader, bool show) = nullptr;
    // The graph's live record, or null.
    FaderGraphConfig *(*config)(int16_t fader) = nullptr;
    // 0, or -100 for no such fader; replaces the record of a graph that has a window.
    int32_t (*setConfig)(int16_t fader, const FaderGraphConfig &record) = nullptr;
    // The graph of that fader (if any) takes the window and rebuilds.
    void (*setWindow)(int16_t fader, uint32_t window) = nullptr;
};

// The result for kind 4 when no such fader exists.
inline constexpr int32_t kNoSuchFader = DJ_ERR_OTHER;

const FaderGraphOperations &faderGraphOperations();

}  // namespace velmor::engine

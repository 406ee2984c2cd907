// The fader graph (display kind 4): the fade-out and fade-in curves of a fader's configuration
// between two markers, drawn straight into the window when the graph is shown.
//
// Thread contract: the graph belongs to its fader; every member runs under the fader's lock,
// which also guards the fader configuration the graph draws from.
#pragma once

#include <cstdint>

#include "dj_api.h"
#include "feedback.h"

namespace velmor::engine {

FaderGraphConfig defaultFaderGraphConfig();

class CFaderGraph : public CFeedback {
public:
    CFaderGraph(uint32_t windowHandle, const FaderConfig &faderConfig);
    const char *className() const override { return "CFaderGraph"; }

    // A new canvas at the window's size (nothing for a null window).
    void build();
    // Stores the flag; draws when set, fills the window with the background when cleared.
    void show(bool on);
    void draw();

    FaderGraphConfig config = defaultFaderGraphConfig();

private:
    void fillBackground();
    const FaderConfig &fader_;
};

}  // namespace velmor::engine

// What every display (VU meter, spectrum, oscilloscope, waveform, fader graph) has: its canvas,
// its window and whether it is shown.
//
// The display classes share no virtual operations: each kind has its own build, show, clear and
// refresh, chosen by a switch on the kind (feedback_kinds.h).
//
// Thread contract: a display is refreshed on the refresh timer or the poll thread and changed on
// a caller's thread; its owner's lock (the player's) is held around both, so a refresh never
// meets a rebuild, show or destruction of the same display.
#pragma once

#include <cstdint>
#include <memory>

#include "feedback_canvas.h"
#include "object.h"

namespace velmor::engine {

class CFeedback : public CObject {
public:
    std::unique_ptr<CFeedbackCanvas> canvas;  // null while no window is known
    uint32_t window = 0;
    uint8_t visible = 0;

    // The two ways a display clears to its background (on show and when playback stops):
    // canvas displays refill the canvas and copy it, line displays fill the window.
    void clearCanvas() {
        if (!canvas) return;
        canvas->clear();
        canvas->copyToWindow();
    }
    void clearWindow() {
        if (canvas) canvas->fillWindowWithBackground();
    }

protected:
    explicit CFeedback(uint32_t windowHandle) : window(windowHandle) {}

    // Drops the old canvas (releasing its device context) and builds one at the window's size
    // now. Does nothing and returns false for a null window, keeping the old canvas.
    bool replaceCanvas() {
        if (window == 0) return false;
        canvas.reset();
        canvas = std::make_unique<CFeedbackCanvas>(window);
        return true;
    }
};

}  // namespace velmor::engine

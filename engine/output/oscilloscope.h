// The oscilloscope display (kind 2): the current block of left samples across the window, one
// sample per column, as a line drawn on the window or as dots in the canvas.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dj_api.h"
#include "feedback.h"

namespace velmor::engine {

inline constexpr OscilloscopeConfig kDefaultOscilloscopeConfig{0, 0, 0x0000FF00u, 0x00000000u, 1, 0};
// Frames of the sample buffer (16-bit stereo): the most columns one refresh draws.
inline constexpr uint32_t kScopeFrames = 512;

// The row each column's dot was drawn on, so the next refresh can erase it.
class CDotMemory {
public:
    explicit CDotMemory(CFeedbackCanvas &canvas);
    // Erases the column's previous dot, then draws one at `row`.
    void move(uint32_t column, uint32_t row);

private:
    static constexpr uint32_t kNoRow = UINT32_MAX;
    CFeedbackCanvas &canvas_;
    std::vector<uint32_t> previousRows_;
};

class COscilloscope : public CFeedback {
public:
    explicit COscilloscope(uint32_t window);
    const char *className() const override { return "COscilloscope"; }

    std::unique_ptr<CDotMemory> dots;
    OscilloscopeConfig config = kDefaultOscilloscopeConfig;
    std::array<int16_t, 2 * kScopeFrames> samples{};  // filled by the refresh pass

    // Frames one refresh reads: one per column, at most the buffer's 512.
    uint32_t framesWanted() const;

    void rebuild();
    void show(bool on);
    void clear();
    void refresh();

private:
    std::array<LinePoint, kScopeFrames> points_{};
};

}  // namespace velmor::engine

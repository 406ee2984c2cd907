// The waveform display (kind 3): one vertical stroke per refresh from the lowest to the highest
// sample of the block, at a position that moves right and starts again at the left edge, so the
// sound's envelope scrolls across the window. The zoom sets its height.
#pragma once

#include <array>
#include <cstdint>

#include "dj_api.h"
#include "feedback.h"

namespace velmor::engine {

inline constexpr WaveformConfig kDefaultWaveformConfig{1, 0, 0x0000FF00u, 0x00000000u, 100, 0};
inline constexpr int16_t kMinWaveformZoom = 20;
inline constexpr int16_t kMaxWaveformZoom = 200;
// Frames (16-bit stereo) of one refresh's block.
inline constexpr uint32_t kWaveformFrames = 512;

// The rows a block spans: its highest sample at yTop, its lowest at yBottom (window rows,
// counted from the top), for a window `height` rows high and a zoom divisor. A divisor of 0
// (zoom 200) draws as 1, so the stroke spans the full height.
struct WaveformStroke {
    int32_t yTop;
    int32_t yBottom;
};
WaveformStroke waveformStroke(const int16_t *samples, uint32_t frames, uint32_t height, int16_t divisor);

class CWaveform : public CFeedback {
public:
    explicit CWaveform(uint32_t window);
    const char *className() const override { return "CWaveform"; }

    WaveformConfig config = kDefaultWaveformConfig;
    float position = 0.0f;                              // the trace's x, in pixels
    int16_t divisor = kMaxWaveformZoom - 100;           // always 200 - zoom
    std::array<int16_t, 2 * kWaveformFrames> samples{};  // filled by the poll thread

    void rebuild();
    void show(bool on);
    void clear();
    void setZoom(int16_t zoom);
    void refresh();
};

}  // namespace velmor::engine

// The spectrum display (kind 1): 64 frequency bands of a 2048-point FFT as bars with peaks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "dj_api.h"
#include "feedback.h"
#include "level_bars.h"

namespace velmor::engine {

inline constexpr SpectrumConfig kDefaultSpectrumConfig{3, 1, 0x0000FF00u, 0x000000FFu, 0x00000000u};
inline constexpr uint32_t kSpectrumBands = 64;
inline constexpr std::size_t kFftMagnitudes = 1024;

// The magnitudes band `band` sums: [start, end) of the FFT buffer, counted from magnitude 1.
struct SpectrumBand {
    uint32_t start;
    uint32_t end;
};

// Band edges grow as 2^(band x 10 / 63): one magnitude each up to band 32, then wider.
const std::array<SpectrumBand, kSpectrumBands> &spectrumBands();

class CSpectrum : public CFeedback {
public:
    explicit CSpectrum(uint32_t window);
    const char *className() const override { return "CSpectrum"; }

    SpectrumConfig config = kDefaultSpectrumConfig;
    std::unique_ptr<CBarGroup> bars;
    std::array<float, kFftMagnitudes> fft{};  // filled by the refresh pass before refresh()

    void rebuild();
    void show(bool on);
    void clear();
    // One bar update per band from `fft`, then the bars are drawn.
    void refresh();
};

}  // namespace velmor::engine

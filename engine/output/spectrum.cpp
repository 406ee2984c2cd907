/*
 * Draws the spectrum display. A band table, built once, splits the FFT magnitudes into 64 ranges.
 * rebuild makes a bar group sized to the canvas, and refresh turns each band's summed magnitudes
 * into a bar height. refresh draws nothing until rebuild has produced bars, so a failed canvas
 * replacement leaves the display blank.
 */
#include "spectrum.h"

#include <algorithm>
#include <cmath>

namespace velmor::engine {

namespace {

constexpr uint32_t kTopMargin = 4;
constexpr uint32_t kLastMagnitude = 1023;

// Band i ends at floor(2^(i x 10 / 63)), capped at 1023. An end that does not pass the previous
// one becomes start + 1. For example, i = 1 gives 1.116, which floors to 1 and is bumped to 2, so
// the band is [1, 2); i = 63 gives 1024, capped to 1023.
std::array<SpectrumBand, kSpectrumBands> computeBands() {
    std::array<SpectrumBand, kSpectrumBands> bands{};
    uint32_t start = 0;
    for (uint32_t i = 0; i < kSpectrumBands; ++i) {
        auto end = static_cast<uint32_t>(std::pow(2.0, i * 10.0 / 63.0));
        // With the cap, the largest index read is fft[1022 + 1], which is the buffer's last
        // element.
        end = std::min(end, kLastMagnitude);
        if (end <= start) end = start + 1;
        bands[i] = SpectrumBand{start, end};
        start = end;
    }
    return bands;
}

// A band's bar height: the root of its summed magnitudes over the log of its width (plus ten),
// scaled to the canvas. Out of range (negative or above the canvas) counts as empty.
uint32_t bandHeight(const std::array<float, kFftMagnitudes> &fft, SpectrumBand band, uint32_t canvasHeight) {
    float sum = 0.0f;
    for (uint32_t j = band.start; j < band.end; ++j) {
        // Bands count from magnitude 1, so fft[0] is never summed.
        const float magnitude = fft[j + 1];
        if (magnitude < 1.0f) sum += magnitude;
    }
    // The added 10 keeps the log at least log10(11), about 1.04, so the divisor is never zero or
    // negative.
    const uint32_t n = band.end - band.start + 10;
    // Example: a one-magnitude band with sum 0.01 on a 100-row canvas gives sqrt(0.01 / 1.041) x
    // 1.7 x 100 = 16.66. That truncates to 16, and 16 minus the 4-row margin gives a height of 12.
    const double scaled = std::sqrt(sum / std::log10(static_cast<double>(n))) * 1.7 * canvasHeight;
    if (!(scaled < 2147483647.0) || scaled < 0.0) return 0;  // NaN, negative or huge: empty
    const int32_t height = static_cast<int32_t>(scaled) - static_cast<int32_t>(kTopMargin);
    // A scaled value below the margin makes height negative; cast to unsigned it exceeds
    // canvasHeight and reads as 0.
    return static_cast<uint32_t>(height) > canvasHeight ? 0 : static_cast<uint32_t>(height);
}

}  // namespace

const std::array<SpectrumBand, kSpectrumBands> &spectrumBands() {
    // A function-local static, so the table is computed once, on first call, with thread-safe
    // initialisation.
    static const std::array<SpectrumBand, kSpectrumBands> bands = computeBands();
    return bands;
}

CSpectrum::CSpectrum(uint32_t window) : CFeedback(window) { rebuild(); }

void CSpectrum::rebuild() {
    // Dropping bars first means that if replaceCanvas fails, bars stays null and refresh does
    // nothing.
    bars.reset();
    if (!replaceCanvas()) return;
    canvas->takeBarStyle(config.showPeak, config.barColor, config.peakColor, config.backgroundColor);
    // The bars' maximum height leaves the same top margin that bandHeight subtracts.
    bars = std::make_unique<CBarGroup>(*canvas, kSpectrumBands, static_cast<uint16_t>(config.barWidth), 1,
                                       canvas->height - kTopMargin);
}

void CSpectrum::show(bool on) {
    visible = on ? 1 : 0;
    if (on) clear();
}

void CSpectrum::clear() { clearCanvas(); }

void CSpectrum::refresh() {
    if (!bars || visible == 0) return;
    const auto &bands = spectrumBands();
    for (uint32_t i = 0; i < kSpectrumBands; ++i) bars->update(i, bandHeight(fft, bands[i], canvas->height));
    bars->draw();
}

}  // namespace velmor::engine

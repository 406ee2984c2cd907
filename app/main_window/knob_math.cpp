#include "knob_math.h"

#include <algorithm>
#include <cmath>

namespace tarvio {

int clampOffset(int offset, int low, int high) { return std::clamp(offset, low, high); }

float tempoFromOffset(int offset) {
    // (p - 100) / 2.5 is a whole multiple of 0.4; computing it from the integer keeps it exact
    // to two decimals.
    const int tenths = (offset - kSliderCentre) * 4;
    return static_cast<float>(tenths) / 10.0f;
}

int16_t semitonesFromOffset(int offset) {
    // The default floating-point rounding mode sends halves to the even neighbour.
    return static_cast<int16_t>(std::nearbyint((offset - kSliderCentre) / 10.0));
}

int volumeFromOffset(int offset) {
    // 100 - p / 2 with the fraction dropped; p is never negative here.
    return (2 * 100 - offset) / 2;
}

int16_t balanceFromOffset(int offset) {
    // (p - 10) / 0.58 with the fraction dropped, in integers so that 68 gives exactly 100.
    const int b = (offset - kPanMin) * 100 / 58;
    return static_cast<int16_t>(50 - b);
}

double percentageFromOffset(int offset) { return std::round(offset / 5.49 * 100.0) / 100.0; }

int32_t seekPercentFromOffset(int offset) {
    return static_cast<int32_t>(std::nearbyint(percentageFromOffset(offset)));
}

double positionKnobTwips(int32_t percent) { return percent * 5.49 * kTwipsPerPixel + kPositionBaseTwips; }

double speedKnobTwips(float tempo) { return (static_cast<double>(tempo) + 40.0) * 37.5; }

double pitchKnobTwips(int semitones) { return semitones * 150.0 + 1500.0; }

double volumeKnobTopTwips(double volume) { return (200.0 - 2.0 * volume) * kTwipsPerPixel; }

int twipsToPixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

}  // namespace tarvio

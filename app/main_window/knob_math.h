// The arithmetic of the window's knobs: pointer offsets in pixels to values, values to knob
// positions in twips. Pure functions, so every edge of the ranges can be checked directly.
#pragma once

#include <cstdint>

namespace tarvio {

inline constexpr int kTwipsPerPixel = 15;

// Speed, pitch and volume knobs move over 0..200 pixels, the pan knob over 10..68, the position
// knob over 0..549 (5.49 pixels per percent).
inline constexpr int kSliderMax = 200;
inline constexpr int kSliderCentre = 100;
inline constexpr int kPanMin = 10;
inline constexpr int kPanMax = 68;
inline constexpr int kPanCentre = 39;
inline constexpr int kPositionMax = 549;
inline constexpr int kPositionBaseTwips = 30;

int clampOffset(int offset, int low, int high);

// Tempo change in percent, -40..+40 in steps of 0.4.
float tempoFromOffset(int offset);
// Semitones, -10..+10; a half goes to the even neighbour.
int16_t semitonesFromOffset(int offset);
// Volume 100 at the top (offset 0) down to 0 at the bottom (offset 200).
int volumeFromOffset(int offset);
// Balance +50 at the left end (offset 10), -50 at the right end (offset 68).
int16_t balanceFromOffset(int offset);

// Position knob: offset to a percentage rounded to two decimals, and that to a whole percent.
double percentageFromOffset(int offset);
int32_t seekPercentFromOffset(int offset);
// Left edge of the position knob in twips for a whole percentage read from the player.
double positionKnobTwips(int32_t percent);

// Knob placements in twips for stored values.
double speedKnobTwips(float tempo);
double pitchKnobTwips(int semitones);
double volumeKnobTopTwips(double volume);

// Twips to the nearest whole pixel, as the window places its controls.
int twipsToPixels(double twips);

}  // namespace tarvio

/*
 * Turns a player's position, duration and window into the stretch of sound to analyse, packs a
 * minimum and maximum tempo into the detector's 32-bit range word, and packs a detected tempo into
 * the event's whole-and-hundredths word.
 */
#include "bpm_detection.h"

#include <cmath>

namespace velmor::engine {

namespace {

constexpr float kEarliestStartSeconds = 10.0f;

// A float truncated into 16 bits as the detector's words and the event data carry it.
uint16_t low16(double value) {
    // Infinite and NaN values become 0 rather than reaching an undefined float-to-integer cast.
    if (!std::isfinite(value)) return 0;
    return static_cast<uint16_t>(static_cast<int64_t>(value));
}

}  // namespace

BpmStretch bpmStretch(double positionMs, double durationSeconds, float window) {
    BpmStretch stretch;
    stretch.start = static_cast<float>(positionMs / 1000.0);
    if (!(stretch.start >= kEarliestStartSeconds)) stretch.start = kEarliestStartSeconds;  // also NaN
    stretch.length = window;
    // Example: a 25 s sound with a 30 s window starting at 10 s gives a length of 25 - 10 - 1 = 14
    // s.
    if (durationSeconds < window) stretch.length = static_cast<float>(durationSeconds) - stretch.start - 1.0f;
    return stretch;
}

uint32_t bpmRangeWord(float minimum, float maximum) {
    return static_cast<uint32_t>(low16(minimum)) | static_cast<uint32_t>(low16(maximum)) << 16;
}

int32_t bpmEventData(float bpm) {
    if (!(bpm > 0.0f) || !std::isfinite(bpm)) return 0;
    const int64_t whole = static_cast<int16_t>(low16(bpm));
    // Example: 128.5f gives whole 128 and hundredths 12850 - 12800 = 50.
    const int64_t hundredths = static_cast<int64_t>(static_cast<double>(bpm) * 100.0) - whole * 100;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(hundredths)) << 16 |
                                static_cast<uint16_t>(whole));
}

}  // namespace velmor::engine

// The arithmetic of a BPM detection: which stretch of the sound is analysed, the range word the
// detector takes and the data of the result event. Pure functions over plain values.
#pragma once

#include <cstdint>

namespace velmor::engine {

// Where the analysis starts and how long it runs, in seconds of the sound's own time.
struct BpmStretch {
    float start = 0.0f;
    float length = 0.0f;
};

// From the playing position (ms), at least 10 s into the sound, for `window` seconds; a sound
// shorter than the window is analysed up to one second before its end (which may leave no
// stretch at all: the detector then finds nothing).
BpmStretch bpmStretch(double positionMs, double durationSeconds, float window);

// The detector's range word: the minimum (truncated) in the low 16 bits, the maximum in the high.
uint32_t bpmRangeWord(float minimum, float maximum);

// The result event's data: whole BPM in the low 16 bits, hundredths in the high 16 bits; 0 when
// no tempo was found. The hundredths are taken in double precision from the single-precision
// value, so 97.06f gives 5 (its value is 97.0599976…), never a rounded 6.
int32_t bpmEventData(float bpm);

}  // namespace velmor::engine

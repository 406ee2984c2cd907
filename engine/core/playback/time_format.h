// Clock split and text forms of millisecond counts, and the copy of texts into caller buffers.
// Pure functions: no engine state, safe from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace velmor::engine {

// A millisecond count split into clock parts. Hours are not wrapped at 24 (or at one byte).
struct ClockParts {
    int32_t hours = 0;
    int32_t minutes = 0;     // 0..59
    int32_t seconds = 0;     // 0..59
    int32_t hundredths = 0;  // 0..99

    // The millisecond field shown in texts: rounded down to a multiple of 10.
    int32_t shownMilliseconds() const { return hundredths * 10; }
};

// Signed 32-bit split (a negative count gives negative parts; callers reject those first).
ClockParts splitClock(int32_t ms);

// "HH:" (when shown) "MM" ":" "SS" and ":mmm" (when shown); minutes stay 0..59 either way, so
// hiding the hours of a time beyond an hour drops them from the text.
std::string formatClockText(int32_t ms, bool showHours, bool showMilliseconds);

// "HH:MM:SS:mmm" when the hours part is not 0, otherwise "MM:SS:mmm".
std::string formatDurationText(int32_t ms);

// Clears `size` bytes of `buffer` and copies `text` with its terminator, cut to size - 1
// characters. Does nothing for a null buffer or a size below 1.
void copyToCallerBuffer(const std::string &text, char *buffer, int32_t size);

}  // namespace velmor::engine

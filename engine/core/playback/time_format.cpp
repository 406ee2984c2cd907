/*
 * Splits millisecond counts into clock parts by integer division and builds the clock texts from
 * them, printing each field through a small fixed buffer; copyToCallerBuffer then hands a text to
 * a C caller's buffer.
 */
#include "time_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velmor::engine {

ClockParts splitClock(int32_t ms) {
    ClockParts parts;
    // Example: 3723456 ms gives 1 hour, 2 minutes, 3 seconds and 45 hundredths; the hours are not
    // wrapped.
    parts.hours = ms / 3600000;
    parts.minutes = (ms % 3600000) / 60000;
    parts.seconds = (ms % 60000) / 1000;
    parts.hundredths = (ms % 1000) / 10;
    return parts;
}

namespace {

std::string printed(const char *format, int32_t value) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, format, value);
    // snprintf returns the length it wanted, or a negative value on error, so clamping to 0..15
    // keeps the string within what was actually written.
    return std::string(text, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1)));
}

}  // namespace

std::string formatClockText(int32_t ms, bool showHours, bool showMilliseconds) {
    const ClockParts parts = splitClock(ms);
    std::string text;
    if (showHours) text += printed("%02d:", parts.hours);
    text += printed("%02d:", parts.minutes);
    text += printed("%02d", parts.seconds);
    if (showMilliseconds) text += printed(":%03d", parts.shownMilliseconds());
    return text;
}

std::string formatDurationText(int32_t ms) {
    // Hours are shown only when non-zero and milliseconds always: 3723456 ms gives "01:02:03:450".
    return formatClockText(ms, splitClock(ms).hours != 0, true);
}

void copyToCallerBuffer(const std::string &text, char *buffer, int32_t size) {
    if (buffer == nullptr || size < 1) return;
    std::memset(buffer, 0, static_cast<size_t>(size));
    // The buffer was cleared first, so the copy, cut to size - 1 bytes, is always followed by a
    // zero.
    const size_t length = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), length);
}

}  // namespace velmor::engine

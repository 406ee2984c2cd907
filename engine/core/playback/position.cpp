/*
 * Converts positions between a player's units and milliseconds, between sound time and caller
 * time, and into percentages, clock elements and a module's counted time. Every function here
 * works on plain values the query functions pass in. Only tickCountMs reads a clock; the others
 * keep no state and need no order of calls.
 */
#include "position.h"

#include <chrono>
#include <cmath>

#include "time_format.h"
#include "velmor/platform.h"

namespace velmor::engine {

std::optional<uint64_t> unitValueToMilliseconds(uint32_t value, int16_t unit, uint32_t durationMs) {
    const uint64_t v = value;
    switch (static_cast<PositionUnit>(unit)) {
        case PositionUnit::Milliseconds: return v;
        case PositionUnit::Seconds: return v * 1000u;
        case PositionUnit::Minutes: return v * 60000u;
        case PositionUnit::Hours: return v * 3600000u;
        // Multiplies before dividing, in 64 bits: 50 % of a 240000 ms sound is 50 * 240000 / 100 =
        // 120000 ms.
        case PositionUnit::Percent: return v * durationMs / 100u;
    }
    return std::nullopt;
}

std::optional<uint32_t> millisecondsToUnitValue(uint32_t ms, int16_t unit, float percentage) {
    switch (static_cast<PositionUnit>(unit)) {
        case PositionUnit::Milliseconds: return ms;
        case PositionUnit::Seconds: return ms / 1000u;
        case PositionUnit::Minutes: return ms / 60000u;
        case PositionUnit::Hours: return ms / 3600000u;
        case PositionUnit::Percent:
            // Only the percentage counts here, not `ms`: 37.8 % gives 37, and a negative or
            // not-a-number percentage gives 0.
            return percentage > 0.0f ? static_cast<uint32_t>(percentage) : 0u;
    }
    return std::nullopt;
}

TimeScale TimeScale::of(bool isTempoStream, float tempoPercent, float ratePercent, float rateRatio) {
    const bool speedChanged = tempoPercent != kTempoUnset || ratePercent != kRateUnset;
    // Any of these cases leaves the default ratio of 1, so times pass through unchanged: a plain
    // sound, no tempo or rate set, or a ratio that is zero, negative, NaN or infinite.
    if (!isTempoStream || !speedChanged || !(rateRatio > 0.0f) || !std::isfinite(rateRatio)) return TimeScale();
    // The platform gives the ratio in single precision (0.8 arrives as 0.80000001); six
    // decimals are all it carries, and rounding to them lets whole durations stay whole.
    return TimeScale(std::round(static_cast<double>(rateRatio) * 1e6) / 1e6);
}

float streamPercentage(uint64_t position, uint64_t length) {
    // VP_FAILED_64 is the platform's unknown length. It counts like a zero length, so there is
    // never a division by zero.
    if (length == 0 || length == VP_FAILED_64) return 0.0f;
    return static_cast<float>(static_cast<double>(position) * 100.0 / static_cast<double>(length));
}

float modulePercentage(uint32_t playedMs, uint32_t durationMs) {
    if (durationMs == 0) return 0.0f;
    // Whole steps come from integer division: 1999 ms of 4000 ms gives 199900 / 4000 = 49, not
    // 49.975.
    return static_cast<float>(static_cast<uint64_t>(playedMs) * 100u / durationMs);
}

uint32_t moduleElapsedMilliseconds(uint32_t elapsedBeforeStart, uint32_t playStartTick, uint32_t nowTick,
                                   bool running) {
    // Wrap example: a start at tick 4294967000 and now at tick 200 give 200 - 4294967000 = 496 in
    // unsigned arithmetic.
    return running ? elapsedBeforeStart + (nowTick - playStartTick) : elapsedBeforeStart;
}

std::optional<int32_t> clockElement(int32_t ms, int16_t element) {
    const ClockParts parts = splitClock(ms);
    switch (element) {
        case 0: return parts.shownMilliseconds();
        case 1: return parts.seconds;
        case 2: return parts.minutes;
        case 3: return parts.hours;
        default: return std::nullopt;
    }
}

uint32_t tickCountMs() {
    // Only the low 32 bits of the steady clock's count are kept. Only differences between two
    // readings mean anything.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace velmor::engine

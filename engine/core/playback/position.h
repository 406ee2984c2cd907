// Position units, caller time versus sound time, percentages and clock elements.
// Pure functions over plain values: the player-facing queries build on these.
#pragma once

#include <cstdint>
#include <optional>

#include "dj_api.h"

namespace velmor::engine {

// A player's position unit (its scale units).
enum class PositionUnit : int16_t {
    Milliseconds = DJ_UNIT_MILLISECONDS,
    Seconds = DJ_UNIT_SECONDS,
    Minutes = DJ_UNIT_MINUTES,
    Hours = DJ_UNIT_HOURS,
    Percent = DJ_UNIT_PERCENT,
};

// A value given in `unit` as milliseconds. Percent counts from `durationMs`. Computed in 64 bits
// so that large hour or percent values do not wrap. Empty for an unknown unit.
std::optional<uint64_t> unitValueToMilliseconds(uint32_t value, int16_t unit, uint32_t durationMs);

// A position in milliseconds as a value of `unit` (whole units, rounded down); percent is the
// given percentage with its fraction dropped. Empty for an unknown unit.
std::optional<uint32_t> millisecondsToUnitValue(uint32_t ms, int16_t unit, float percentage);

// Converts between the sound's own time and the time a caller sees when tempo or rate change
// the speed. Only a tempo stream with a tempo or rate set is scaled; a ratio the platform could
// not give (0 or below) counts as 1.
class TimeScale {
public:
    TimeScale() = default;
    static TimeScale of(bool isTempoStream, float tempoPercent, float ratePercent, float rateRatio);

    double toCaller(double soundTime) const { return soundTime / ratio_; }
    double toSound(double callerTime) const { return callerTime * ratio_; }
    double ratio() const { return ratio_; }

private:
    explicit TimeScale(double ratio) : ratio_(ratio) {}
    double ratio_ = 1.0;
};

// The "unset" markers of the tempo and rate settings.
inline constexpr float kTempoUnset = -100.0f;
inline constexpr float kRateUnset = -1.0f;
inline constexpr float kPitchUnset = -100.0f;

// A stream's percentage of its length, with fraction; 0 when the length is 0 or unknown
// (all ones). Uses the full 64-bit values, so sounds beyond 4 GB of samples stay right.
float streamPercentage(uint64_t position, uint64_t length);

// A module's percentage in whole steps: played ms * 100 / duration ms (caller time); 0 for a
// zero duration.
float modulePercentage(uint32_t playedMs, uint32_t durationMs);

// A module's counted playing time: the time before the last start plus, while it runs, the
// ticks since that start (unsigned 32-bit, so a wrapped tick count still subtracts right).
uint32_t moduleElapsedMilliseconds(uint32_t elapsedBeforeStart, uint32_t playStartTick, uint32_t nowTick,
                                   bool running);

// One clock element of a position: 0 milliseconds (hundredths * 10), 1 seconds, 2 minutes,
// 3 hours. Empty for any other element.
std::optional<int32_t> clockElement(int32_t ms, int16_t element);

// The engine's tick count: a monotonic millisecond clock (wraps at 2^32 like any tick count).
uint32_t tickCountMs();

}  // namespace velmor::engine

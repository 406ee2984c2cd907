/*
 * Unit tests for the pure position helpers. They cover conversions between milliseconds and the
 * five scale units in both directions, and the TimeScale that maps between caller time and the
 * sound's own time under tempo or rate changes. They also cover stream and module percentages,
 * module elapsed time across tick wrap-around, clock elements and the tick counter. Each helper is
 * checked on ordinary values, on large or boundary values, and on the inputs it must refuse.
 */
#include "position.h"

#include <gtest/gtest.h>

namespace velmor::engine {
namespace {

TEST(UnitToMilliseconds, ConvertsEveryUnit) {
    // Units 0 to 3 multiply by 1, 1000, 60000 and 3600000. Unit 4 gives value times the third
    // argument divided by 100, so 25 × 200000 / 100 = 50000.
    EXPECT_EQ(unitValueToMilliseconds(1500, 0, 0), 1500u);
    EXPECT_EQ(unitValueToMilliseconds(10, 1, 0), 10000u);
    EXPECT_EQ(unitValueToMilliseconds(2, 2, 0), 120000u);
    EXPECT_EQ(unitValueToMilliseconds(1, 3, 0), 3600000u);
    EXPECT_EQ(unitValueToMilliseconds(25, 4, 200000), 50000u);
    EXPECT_EQ(unitValueToMilliseconds(33, 4, 1001), 330u);  // unsigned division drops the fraction
}

TEST(UnitToMilliseconds, LargeValuesDoNotWrap) {
    // 2000 h is 7.2e9 ms, beyond 32 bits, so the result type must be wider than uint32_t.
    EXPECT_EQ(unitValueToMilliseconds(2000, 3, 0), 7200000000ull);
    EXPECT_EQ(unitValueToMilliseconds(100, 4, 4000000000u), 4000000000ull);
}

TEST(UnitToMilliseconds, UnknownUnitsAreRefused) {
    // Any unit outside 0..4 yields an empty optional rather than a value, whatever its sign or
    // size.
    for (int16_t unit : {int16_t{-100}, int16_t{-1}, int16_t{5}, int16_t{32767}})
        EXPECT_FALSE(unitValueToMilliseconds(1, unit, 1000).has_value()) << unit;
}

TEST(MillisecondsToUnit, ConvertsEveryUnitRoundingDown) {
    EXPECT_EQ(millisecondsToUnitValue(90909, 0, 0), 90909u);
    // Each result is floored: 90909 / 1000 = 90.9 gives 90, and 119999 / 60000 = 1.99 gives 1.
    EXPECT_EQ(millisecondsToUnitValue(90909, 1, 0), 90u);
    EXPECT_EQ(millisecondsToUnitValue(119999, 2, 0), 1u);
    EXPECT_EQ(millisecondsToUnitValue(59 * 60000, 3, 0), 0u);
    // In the reverse direction, unit 4 ignores the milliseconds and floors the third argument, so
    // 42.9 gives 42.
    EXPECT_EQ(millisecondsToUnitValue(0, 4, 42.9f), 42u);
    EXPECT_FALSE(millisecondsToUnitValue(1, -100, 0).has_value());
}

TEST(TimeScale, OnlyTempoStreamsWithASpeedChangeAreScaled) {
    // Scaling applies only when the first flag is set and tempo or rate is set. toCaller divides
    // by the ratio (100 / 1.1) and toSound multiplies (10 × 1.5 = 15); every other case below
    // passes the value through unchanged.
    EXPECT_DOUBLE_EQ(TimeScale::of(true, 10.0f, kRateUnset, 1.1f).toCaller(100.0), 100.0 / 1.1);
    EXPECT_DOUBLE_EQ(TimeScale::of(true, kTempoUnset, -20.0f, 0.8f).ratio(), 0.8) << "single-precision noise dropped";
    EXPECT_DOUBLE_EQ(TimeScale::of(true, kTempoUnset, 50.0f, 1.5f).toSound(10.0), 15.0);
    EXPECT_DOUBLE_EQ(TimeScale::of(true, kTempoUnset, kRateUnset, 1.5f).toCaller(100.0), 100.0);
    EXPECT_DOUBLE_EQ(TimeScale::of(false, 10.0f, kRateUnset, 1.1f).toCaller(100.0), 100.0);
    EXPECT_DOUBLE_EQ(TimeScale::of(true, 10.0f, kRateUnset, 0.0f).toCaller(100.0), 100.0)
        << "a failed ratio query must not divide by zero";
}

TEST(Percentage, StreamKeepsFractionsModuleCountsWholeSteps) {
    // A stream keeps the fraction (1/3 gives 33.33 %), while a module floors to whole percent
    // (1999/3000 = 66.63 gives 66).
    EXPECT_FLOAT_EQ(streamPercentage(1, 3), 33.333333f);
    EXPECT_FLOAT_EQ(streamPercentage(300, 300), 100.0f);
    EXPECT_FLOAT_EQ(modulePercentage(1999, 3000), 66.0f);
    EXPECT_FLOAT_EQ(modulePercentage(3000, 3000), 100.0f);
}

TEST(Percentage, ZeroOrUnknownLengthGivesZero) {
    EXPECT_FLOAT_EQ(streamPercentage(100, 0), 0.0f);
    // An all-ones length counts as unknown and gives 0 rather than a tiny fraction.
    EXPECT_FLOAT_EQ(streamPercentage(100, ~uint64_t{0}), 0.0f);
    EXPECT_FLOAT_EQ(modulePercentage(100, 0), 0.0f);
}

TEST(Percentage, StreamsBeyondFourGigabytesStayRight) {
    const uint64_t length = 6'000'000'000ull;
    // A 6e9-byte length exceeds 32 bits; halfway must still read 50 %.
    EXPECT_NEAR(streamPercentage(length / 2, length), 50.0f, 1e-4);
}

TEST(ModuleElapsed, CountsTicksOnlyWhileRunningAndAcrossWrap) {
    // While running, the result is the base plus now minus start: 1000 + (7500 − 5000) = 3500.
    // When stopped, only the base counts. The difference is taken modulo 2^32, so 0x100 −
    // 0xFFFFFF00 wraps to 0x200.
    EXPECT_EQ(moduleElapsedMilliseconds(1000, 5000, 7500, true), 3500u);
    EXPECT_EQ(moduleElapsedMilliseconds(1000, 5000, 7500, false), 1000u);
    EXPECT_EQ(moduleElapsedMilliseconds(0, 0xFFFFFF00u, 0x100u, true), 0x200u);
}

TEST(ClockElement, ReturnsEachElementAndRefusesOthers) {
    const int32_t ms = 3723456;
    // 3723456 ms is 1 h 2 min 3 s 456 ms. Element 0 is the milliseconds rounded down to tens, and
    // elements 1, 2 and 3 are seconds, minutes and hours.
    EXPECT_EQ(clockElement(ms, 0), 450);
    EXPECT_EQ(clockElement(ms, 1), 3);
    EXPECT_EQ(clockElement(ms, 2), 2);
    EXPECT_EQ(clockElement(ms, 3), 1);
    EXPECT_FALSE(clockElement(ms, 4).has_value());
    EXPECT_FALSE(clockElement(ms, -1).has_value());
}

TEST(TickCount, IsMonotonic) {
    // Only checks that two successive readings never go backwards.
    const uint32_t first = tickCountMs();
    EXPECT_LE(first, tickCountMs());
}

}  // namespace
}  // namespace velmor::engine

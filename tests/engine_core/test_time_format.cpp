/*
 * Tests for the clock text helpers: formatting milliseconds as colon-separated parts with optional
 * hours and milliseconds, splitting a time into its parts, and copying text into a caller's fixed
 * buffer. The parameterised cases pin the part order and field widths, and the buffer tests pin
 * zero filling, truncation to the given size, and null or empty buffers.
 */
#include "time_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace velmor::engine {
namespace {

// One case: the time, whether hours and milliseconds are shown, and the expected text.
struct ClockTextCase {
    int32_t ms;
    bool hours;
    bool millis;
    const char *text;
};

// Lets gtest name a failing case by its values instead of a byte dump.
void PrintTo(const ClockTextCase &c, std::ostream *os) { *os << c.ms << (c.hours ? " h" : "") << (c.millis ? " ms" : ""); }

class ClockText : public ::testing::TestWithParam<ClockTextCase> {};

TEST_P(ClockText, FormatsPartsInOrder) {
    const ClockTextCase &c = GetParam();
    EXPECT_EQ(formatClockText(c.ms, c.hours, c.millis), c.text);
}

// The millisecond field keeps only tens, so 999 shows 990 and 5 shows 000. Hours are not capped at
// two digits: 360000000 ms is 100 h.
INSTANTIATE_TEST_SUITE_P(Cases, ClockText,
                         ::testing::Values(ClockTextCase{3723450, true, true, "01:02:03:450"},
                                           ClockTextCase{3723450, false, false, "02:03"},
                                           ClockTextCase{3723450, false, true, "02:03:450"},
                                           ClockTextCase{5, false, true, "00:00:000"},
                                           ClockTextCase{999, true, true, "00:00:00:990"},
                                           ClockTextCase{59999, false, false, "00:59"},
                                           ClockTextCase{360000000, true, false, "100:00:00"}));

// 83450 ms is 1 min 23 s 450 ms, so no hours part appears.
TEST(DurationText, ShowsHoursOnlyWhenThereAreAny) {
    EXPECT_EQ(formatDurationText(3723450), "01:02:03:450");
    EXPECT_EQ(formatDurationText(83450), "01:23:450");
    EXPECT_EQ(formatDurationText(0), "00:00:000");
}

TEST(ClockSplit, MillisecondFieldIsRoundedDownToTens) {
    // 3723459 splits into 1 h 2 min 3 s; 459 / 10 floored gives 45 hundredths, shown as 450.
    const ClockParts parts = splitClock(3723459);
    EXPECT_EQ(parts.hours, 1);
    EXPECT_EQ(parts.minutes, 2);
    EXPECT_EQ(parts.seconds, 3);
    EXPECT_EQ(parts.hundredths, 45);
    EXPECT_EQ(parts.shownMilliseconds(), 450);
}

TEST(CallerBuffer, ClearsWholeBufferAndCutsToFit) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // Five characters in an 8-byte buffer: all three bytes after them must be zeroed, not just the
    // terminator.
    copyToCallerBuffer("01:23", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "01:23");
    for (size_t i = 5; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '\0') << i;

    char small[6];
    std::memset(small, 'x', sizeof small);
    // A size of 4 holds three characters and the terminator, and small[4] beyond the size must
    // stay untouched.
    copyToCallerBuffer("01:02:03:450", small, 4);
    EXPECT_STREQ(small, "01:");
    EXPECT_EQ(small[4], 'x') << "wrote beyond the given size";
}

TEST(CallerBuffer, IgnoresNullAndEmptyBuffers) {
    // A null buffer or size 0 writes nothing; size 1 holds only the terminator.
    copyToCallerBuffer("text", nullptr, 10);
    char one = 'x';
    copyToCallerBuffer("text", &one, 0);
    EXPECT_EQ(one, 'x');
    copyToCallerBuffer("text", &one, 1);
    EXPECT_EQ(one, '\0');
}

}  // namespace
}  // namespace velmor::engine

// The arithmetic of a BPM detection: the analysed stretch, the detector's range word and the
// result event's data.
#include <gtest/gtest.h>

#include "bpm_detection.h"
#include "fader.h"

namespace velmor::engine {
namespace {

// bpmEventData puts the whole beats in the low 16 bits and the hundredths in the high 16 bits, and
// it truncates both. 128.5 gives 128 + 50 × 65536. 97.06 gives 5 hundredths. 174.999 gives 174 and
// 99, so it never rounds up to 175. Zero and negative tempos give 0.
TEST(BpmDetection, EventDataTruncatesWholeAndHundredths) {
    struct Case {
        float bpm;
        int32_t data;
    };
    for (const Case c : {Case{128.5f, 128 + 50 * 65536}, Case{97.06f, 97 + 5 * 65536}, Case{120.0f, 120},
                         Case{174.999f, 174 + 99 * 65536}, Case{0.0f, 0}, Case{-3.0f, 0}}) {
        EXPECT_EQ(bpmEventData(c.bpm), c.data) << c.bpm;
    }
}

TEST(BpmDetection, StretchStartsTenSecondsInAndStopsBeforeTheEndOfAShortSound) {
    struct Case {
        double positionMs, durationSeconds;
        float start, length;
    };
    // The stretch starts at the later of 10 s and the playing position. Its length is at most the
    // 30 s window and ends 1 s before the end: 25 s from 15 s gives 25 − 15 − 1 = 9. A sound
    // shorter than 11 s gets a negative length, which is passed on as it is.
    for (const Case c : {Case{0.0, 20.0, 10.0f, 9.0f},          // 20 - 10 - 1
                         Case{0.0, 180.0, 10.0f, 30.0f},        // a whole window
                         Case{42500.0, 180.0, 42.5f, 30.0f},    // from the playing position
                         Case{15000.0, 25.0, 15.0f, 9.0f},
                         Case{0.0, 8.0, 10.0f, -3.0f}}) {       // nothing left: the detector finds nothing
        const BpmStretch stretch = bpmStretch(c.positionMs, c.durationSeconds, 30.0f);
        EXPECT_FLOAT_EQ(stretch.start, c.start) << c.positionMs << " of " << c.durationSeconds;
        EXPECT_FLOAT_EQ(stretch.length, c.length) << c.positionMs << " of " << c.durationSeconds;
    }
}

TEST(BpmDetection, RangeWordOfAFaderConfiguration) {
    // The word holds the lowest tempo in the low 16 bits and the highest in the high 16 bits, each
    // truncated, so 60.9 becomes 60 and 100.2 becomes 100.
    EXPECT_EQ(bpmRangeWord(80.0f, 160.0f), 80u + 160u * 65536u);
    EXPECT_EQ(bpmRangeWord(60.9f, 100.2f), 60u + 100u * 65536u);
    const FaderConfig defaults = defaultFaderConfig();
    EXPECT_EQ(bpmRangeWord(defaults.bpmMin, defaults.bpmMax), 50u + 220u * 65536u);
}

TEST(FaderConfiguration, TotalMixingTimeTakesTheLongerFade) {
    FaderConfig config = defaultFaderConfig();
    EXPECT_EQ(totalMixingTime(config), 6000);  // max(1000 + 5000, 0 + 3000)
    config.fadeOutEnabled = 0;
    EXPECT_EQ(totalMixingTime(config), 3000);  // max(1000 + 1, 0 + 3000)
    config.fadeInEnabled = 0;
    EXPECT_EQ(totalMixingTime(config), 1001);
    config.fadeInDelay = 4000;
    EXPECT_EQ(totalMixingTime(config), 4001);
}

}  // namespace
}  // namespace velmor::engine

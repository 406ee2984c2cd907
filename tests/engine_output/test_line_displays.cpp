// The oscilloscope and the waveform on memory windows: rows of samples, dots and lines, the
// waveform's strokes, zoom and scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "memory_window.h"
#include "oscilloscope.h"
#include "waveform.h"

namespace velmor::engine {
namespace {

using test::TestWindow;

using namespace test::colors;

// Frames whose left sample is `left(x)` and right sample is `right`.
template <typename Left>
void fillFrames(int16_t *samples, uint32_t frames, Left left, int16_t right = 0) {
    // Frames are interleaved stereo, so frame x takes samples[2x] for the left value and
    // samples[2x + 1] for the right one; the buffer must hold at least 2 × frames values.
    for (uint32_t x = 0; x < frames; ++x) {
        samples[2 * x] = left(x);
        samples[2 * x + 1] = right;
    }
}

TEST(Oscilloscope, DotsPutEachColumnsLeftSampleOnItsRowAndEraseTheLastOnes) {
    TestWindow window(4, 100);
    COscilloscope scope(window.handle());
    // Mode 1 draws one dot per column; the next test shows that mode 0 draws lines.
    scope.config.mode = 1;
    scope.show(true);
    const int16_t first[4] = {32767, -32768, 0, 0};
    // Only the left samples pick the rows. Column 0 (left 32767) lands on the window's last row 99
    // and column 1 (left −32768) on row 0, even though every right sample is full scale.
    fillFrames(scope.samples.data(), 4, [&](uint32_t x) { return first[x]; }, 32767);
    scope.refresh();
    // Canvas rows count from the bottom: row 0 of the sample is the window's last row.
    EXPECT_EQ(window.rowsOf(0, kGreenPixel), (std::vector<int32_t>{99}));
    EXPECT_EQ(window.rowsOf(1, kGreenPixel), (std::vector<int32_t>{0}));
    // Column 2 holds silence: (100 × 32767) >> 16 = 49 rows up from the bottom, which is window
    // row 100 − 1 − 49 = 50.
    EXPECT_EQ(window.rowsOf(2, kGreenPixel), (std::vector<int32_t>{100 - 1 - (100 * 32767 >> 16)}));

    // The right sample falls back to 0. After this refresh each column shows only row 50, so the
    // first refresh's dots are erased and not added to.
    fillFrames(scope.samples.data(), 4, [](uint32_t) { return int16_t{0}; });
    scope.refresh();
    for (int x = 0; x < 4; ++x) EXPECT_EQ(window.rowsOf(x, kGreenPixel), (std::vector<int32_t>{50})) << x;
}

TEST(Oscilloscope, LineModeDrawsOnTheWindowTopDownAndTheModeSwitchesWithoutARebuild) {
    TestWindow window(8, 100);
    COscilloscope scope(window.handle());
    scope.show(true);
    // In line mode full-scale samples reach window row 0, the opposite end from the dot mode.
    fillFrames(scope.samples.data(), 8, [](uint32_t) { return int16_t{32767}; });
    scope.refresh();
    for (int x = 0; x < 7; ++x) EXPECT_EQ(window.rowsOf(x, kGreenPixel), (std::vector<int32_t>{0})) << x;
    EXPECT_TRUE(window.rowsOf(7, kGreenPixel).empty());  // the last line's end is left out

    // The mode is read again at each refresh, so changing the config alone switches the same
    // samples to dots on row 99.
    scope.config.mode = 1;
    scope.refresh();
    EXPECT_EQ(window.rowsOf(3, kGreenPixel), (std::vector<int32_t>{99}));

    scope.config.mode = 0;
    // Silence in line mode sits on row 49, not the dot mode's row 50. A pen 3 wide adds one row on
    // each side, giving rows 48..50.
    scope.config.penWidth = 3;
    fillFrames(scope.samples.data(), 8, [](uint32_t) { return int16_t{0}; });
    scope.refresh();
    EXPECT_EQ(window.rowsOf(3, kGreenPixel), (std::vector<int32_t>{48, 49, 50}));  // row 49, centred
}

TEST(Oscilloscope, AWindowWiderThanTheBufferDrawsTheBuffersFramesOnly) {
    TestWindow window(600, 20);
    COscilloscope scope(window.handle());
    // The buffer holds 512 frames even though the window is 600 wide. Only columns 0..511 can get
    // a dot, and in dot mode each column has exactly one.
    EXPECT_EQ(scope.framesWanted(), 512u);
    scope.config.mode = 1;
    scope.show(true);
    scope.refresh();
    EXPECT_EQ(window.rowsOf(511, kGreenPixel).size(), 1u);
    EXPECT_TRUE(window.rowsOf(512, kGreenPixel).empty());
}

TEST(LineDisplays, ABlueBackgroundIsBlueOnShowAndAfterARefresh) {
    TestWindow scopeWindow(30, 20), waveWindow(30, 20);
    COscilloscope scope(scopeWindow.handle());
    CWaveform wave(waveWindow.handle());
    scope.config.backgroundColor = kBlue;
    wave.config.backgroundColor = kBlue;
    // Colours are set before rebuild, as the displays take them from the config there.
    scope.rebuild();
    wave.rebuild();
    scope.show(true);
    wave.show(true);
    EXPECT_EQ(scopeWindow.countNot(kBluePixel), 0);
    EXPECT_EQ(waveWindow.countNot(kBluePixel), 0);
    // After a refresh, column 0 keeps 19 of its 20 rows blue; the one left over holds the trace.
    scope.refresh();
    wave.refresh();
    EXPECT_EQ(scopeWindow.rowsOf(0, kBluePixel).size(), 19u);
    EXPECT_EQ(waveWindow.rowsOf(0, kBluePixel).size(), 19u);
}

TEST(Waveform, StrokesSpanTheBlockAtTheListedRowsForEachZoom) {
    std::vector<int16_t> silent(1024, 0), full(1024, 0);
    full[0] = 32767;  // left maximum
    full[1] = 32767;  // right maximum
    struct Case {
        const std::vector<int16_t> &samples;
        int16_t divisor;
        int32_t yTop, yBottom;
    };
    for (const Case &c : {Case{silent, 100, 49, 50}, Case{full, 100, 28, 49}, Case{full, 20, -59, 49},
                          Case{full, 180, 37, 49}, Case{full, 50, 6, 49}}) {
        // Each stroke covers 512 frames of a 100-row picture. A silent block gives 49..50. A block
        // with one full-scale frame rises higher as the divisor falls: 180 gives 37, 100 gives 28,
        // 50 gives 6, and 20 gives −59, which is above the window.
        const WaveformStroke stroke = waveformStroke(c.samples.data(), 512, 100, c.divisor);
        EXPECT_EQ(stroke.yTop, c.yTop) << c.divisor;
        EXPECT_EQ(stroke.yBottom, c.yBottom) << c.divisor;
    }
    std::vector<int16_t> loud(1024);
    // Samples alternate between two frames at full positive and two at full negative, so with
    // divisor 0 the stroke runs past both edges.
    for (std::size_t i = 0; i < loud.size(); ++i) loud[i] = i % 4 < 2 ? 32767 : -32768;
    const WaveformStroke fullHeight = waveformStroke(loud.data(), 512, 100, 0);  // zoom 200
    EXPECT_LT(fullHeight.yTop, 0);
    EXPECT_GE(fullHeight.yBottom, 100);
}

TEST(Waveform, OneStrokePerRefreshScrollingRightAndWrappingAtTheEdge) {
    TestWindow window(100, 100);
    CWaveform wave(window.handle());
    // At speed 2 the position moves one column per refresh. The samples are never reset, so every
    // stroke is the same.
    wave.config.speed = 2;
    wave.show(true);
    wave.samples[0] = 32767;
    wave.samples[1] = 32767;
    wave.refresh();
    std::vector<int32_t> expected;
    // The stroke 28..49 is drawn from row 49 upward, and its top end is left out.
    for (int32_t row = 29; row <= 49; ++row) expected.push_back(row);  // from 49 up to 28, 28 left out
    EXPECT_EQ(window.rowsOf(0, kGreenPixel), expected);
    for (int i = 1; i < 99; ++i) wave.refresh();
    EXPECT_FLOAT_EQ(wave.position, 99.0f);
    // The 99th stroke was drawn at position 98.
    EXPECT_EQ(window.rowsOf(98, kGreenPixel), expected);
    wave.refresh();  // the 100th stroke brings the position back to 0
    EXPECT_FLOAT_EQ(wave.position, 0.0f);
    wave.refresh();  // and the next one clears the window first
    EXPECT_TRUE(window.rowsOf(98, kGreenPixel).empty());
}

TEST(Waveform, SlowSpeedDrawsFourStrokesAtTheLeftEdgeAndZoomChangesTheHeight) {
    TestWindow window(50, 100);
    CWaveform wave(window.handle());
    // At speed 0 the position moves a quarter column per refresh. The first four strokes all land
    // on x = 0, and the fifth lands on x = 1.
    wave.config.speed = 0;
    wave.show(true);
    for (int i = 0; i < 4; ++i) {
        wave.refresh();
        EXPECT_EQ(static_cast<int>(wave.position * 4), i + 1);
        EXPECT_EQ(window.countNot(0), 1) << i;  // the silent stroke: one pixel at x = 0
    }
    wave.refresh();
    EXPECT_EQ(window.countNot(0), 2);

    wave.setZoom(150);
    // Zoom 150 gives divisor 50, the case whose stroke top is row 6.
    EXPECT_EQ(wave.divisor, 50);
    wave.show(true);
    // Showing the display again sets the position back to 0.
    EXPECT_FLOAT_EQ(wave.position, 0.0f);
    wave.samples[0] = 32767;
    wave.samples[1] = 32767;
    wave.refresh();
    // The top row 6 is left out, so the first green row is 7.
    EXPECT_EQ(window.rowsOf(0, kGreenPixel).front(), 7);  // the stroke ends just below row 6
    wave.show(false);
    EXPECT_FLOAT_EQ(wave.position, 0.0f);
    EXPECT_EQ(window.rowsOf(0, kGreenPixel).front(), 7);  // hiding keeps the picture
}

}  // namespace
}  // namespace velmor::engine

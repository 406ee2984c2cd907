// The VU meter and the spectrum on memory windows: bar arithmetic, band geometry, peaks, and
// the picture they leave on the window.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "memory_window.h"
#include "spectrum.h"
#include "vu_meter.h"

namespace velmor::engine {
namespace {

using test::TestWindow;

using namespace test::colors;

uint32_t level(uint32_t left, uint32_t right) { return left | right << 16; }

TEST(LevelBar, LevelAveragesAndThePeakHoldsThenFallsFasterAndFaster) {
    CLevelBar bar;
    bar.maximum = 100;
    std::vector<uint32_t> levels;
    for (int i = 0; i < 3; ++i) {
        bar.update(50);
        levels.push_back(bar.level);
    }
    EXPECT_EQ(levels, (std::vector<uint32_t>{25, 37, 43}));

    bar.update(1000);  // clipped to the maximum before averaging
    EXPECT_EQ(bar.level, (100u + 43u) / 2);

    CLevelBar falling;
    falling.peak = 40;
    std::vector<uint32_t> peaks;
    for (int i = 0; i < 11; ++i) {
        falling.update(0);
        peaks.push_back(falling.peak);
    }
    EXPECT_EQ(peaks, (std::vector<uint32_t>{40, 40, 40, 40, 39, 38, 37, 36, 34, 32, 30}));
}

TEST(Spectrum, BandBoundariesComeOutAsListed) {
    const auto &bands = spectrumBands();
    for (uint32_t i = 0; i <= 32; ++i) {
        EXPECT_EQ(bands[i].start, i);
        EXPECT_EQ(bands[i].end, i + 1);
    }
    struct Row {
        uint32_t band, start, end;
    };
    for (const Row &row : {Row{33, 33, 37}, Row{40, 73, 81}, Row{50, 219, 244}, Row{62, 821, 917}, Row{63, 917, 1023}}) {
        EXPECT_EQ(bands[row.band].start, row.start) << row.band;
        EXPECT_EQ(bands[row.band].end, row.end) << row.band;
    }
}

class VuMeterOnWindow : public ::testing::Test {
protected:
    TestWindow window{21, 100};
};

TEST_F(VuMeterOnWindow, TwoBarsGrowFromTheBottomWithPeaksAbove) {
    CVuMeter meter(window.handle());
    ASSERT_EQ(meter.bars->count(), 2u);
    meter.show(true);
    meter.refresh(level(16384, 32768), 2);  // left half scale, right full scale
    // Bar width (21 - 1) / 2 = 10: left bar columns 0..9, right bar 11..20, column 10 the gap.
    EXPECT_EQ(meter.bars->bar(0).level, 25u);
    EXPECT_EQ(meter.bars->bar(1).level, 48u);  // 100 clipped to the maximum 96, halved
    EXPECT_EQ(window.rowsOf(0, kGreenPixel).size(), 25u);
    EXPECT_EQ(window.rowsOf(0, kGreenPixel).back(), 99);
    EXPECT_EQ(window.rowsOf(0, kRedPixel), (std::vector<int32_t>{72, 73, 74}));  // peak 25, 3 rows high
    EXPECT_EQ(window.rowsOf(10, 0).size(), 100u);
    EXPECT_EQ(window.rowsOf(20, kGreenPixel).size(), 48u);
}

TEST_F(VuMeterOnWindow, AMonoSoundLeavesTheRightBarEmptyAndOneBarModeAveragesStereo) {
    CVuMeter meter(window.handle());
    meter.show(true);
    meter.refresh(level(32768, 32768), 1);
    EXPECT_GT(meter.bars->bar(0).level, 0u);
    EXPECT_EQ(meter.bars->bar(1).level, 0u);
    EXPECT_EQ(window.rowsOf(15, kGreenPixel).size(), 0u);

    meter.config.mode = 1;
    meter.rebuild();
    ASSERT_EQ(meter.bars->count(), 1u);
    meter.refresh(level(32768, 0), 2);
    EXPECT_EQ(meter.bars->bar(0).level, 25u);  // (100 + 0) / 2 = 50, averaged with 0
}

TEST_F(VuMeterOnWindow, TheModeIsReadAtEachRefreshButColoursOnlyAtRebuild) {
    CVuMeter meter(window.handle());
    meter.show(true);
    meter.config.barColor = kBlue;
    meter.refresh(level(32768, 32768), 2);
    EXPECT_EQ(window.rowsOf(0, kBluePixel).size(), 0u);
    meter.rebuild();
    meter.refresh(level(32768, 32768), 2);
    EXPECT_GT(window.rowsOf(0, kBluePixel).size(), 0u);
}

TEST(VuMeter, AOneBarMeterTwoPixelsWideDrawsNothingAndPeaksCanBeHidden) {
    TestWindow narrow(2, 50);
    CVuMeter meter(narrow.handle());
    meter.config.mode = 1;
    meter.rebuild();
    meter.show(true);
    meter.refresh(level(32768, 32768), 2);
    EXPECT_EQ(narrow.countNot(0), 0);

    TestWindow window(10, 50);
    CVuMeter noPeaks(window.handle());
    noPeaks.config.showPeak = 0;
    noPeaks.rebuild();
    noPeaks.show(true);
    noPeaks.refresh(level(32768, 32768), 2);
    noPeaks.refresh(0, 2);
    EXPECT_GT(noPeaks.bars->bar(0).peak, noPeaks.bars->bar(0).level);  // still computed
    EXPECT_EQ(window.countNot(0) > 0, true);
    EXPECT_EQ(window.rowsOf(0, kRedPixel).size(), 0u);
}

TEST(BarDisplays, ShowFillsTheBackgroundAndHidingKeepsThePicture) {
    TestWindow vuWindow(20, 30), spectrumWindow(200, 30);
    CVuMeter meter(vuWindow.handle());
    CSpectrum spectrum(spectrumWindow.handle());
    meter.config.backgroundColor = kBlue;
    spectrum.config.backgroundColor = kBlue;
    meter.rebuild();
    spectrum.rebuild();
    EXPECT_EQ(vuWindow.countNot(0), 0);  // nothing reaches the window before it is shown
    meter.refresh(level(32768, 32768), 2);  // hidden: not drawn
    EXPECT_EQ(vuWindow.countNot(0), 0);

    meter.show(true);
    spectrum.show(true);
    EXPECT_EQ(vuWindow.countNot(kBluePixel), 0);
    EXPECT_EQ(spectrumWindow.countNot(kBluePixel), 0);

    meter.refresh(level(32768, 32768), 2);
    const auto picture = vuWindow.picture();
    meter.show(false);
    meter.refresh(level(0, 0), 2);
    EXPECT_EQ(vuWindow.picture(), picture);
}

TEST(Spectrum, BarsBeyondTheRightEdgeAreNotDrawnAndOverflowingBandsAreEmpty) {
    TestWindow window(200, 40);
    CSpectrum spectrum(window.handle());
    spectrum.show(true);
    spectrum.fft.fill(0.002f);
    spectrum.refresh();
    // Bar 49 covers columns 196..198, bar 50 would need 200..202.
    EXPECT_GT(window.rowsOf(196, kGreenPixel).size(), 0u);
    EXPECT_GT(window.rowsOf(198, kGreenPixel).size(), 0u);
    EXPECT_EQ(window.rowsOf(199, kGreenPixel).size(), 0u);
    EXPECT_EQ(window.rowsOf(195, kGreenPixel).size(), 0u);  // the gap after bar 48
    // Every band's sum is far too large for 40 rows: all heights count as empty.
    spectrum.rebuild();
    spectrum.fft.fill(0.9f);
    spectrum.refresh();
    for (uint32_t i = 0; i < kSpectrumBands; ++i) EXPECT_EQ(spectrum.bars->bar(i).level, 0u) << i;
}

TEST(Spectrum, OneMagnitudeLightsItsOwnBandWithTheListedHeight) {
    TestWindow window(256, 100);
    CSpectrum spectrum(window.handle());
    spectrum.show(true);
    spectrum.fft[11] = 0.04f;    // magnitude 11 belongs to band 10
    spectrum.fft[0] = 0.9f;      // the constant component is never used
    spectrum.fft[600] = 1.5f;    // magnitudes of 1 or more are left out
    spectrum.refresh();
    // sqrt(0.04 / log10(11)) x 1.7 x 100 - 4 = 30.9..., averaged with 0: 15.
    const uint32_t expected = (static_cast<uint32_t>(std::sqrt(0.04 / std::log10(11.0)) * 1.7 * 100) - 4) / 2;
    for (uint32_t i = 0; i < kSpectrumBands; ++i) {
        EXPECT_EQ(spectrum.bars->bar(i).level, i == 10 ? expected : 0u) << i;
    }
    EXPECT_EQ(window.rowsOf(40, kGreenPixel).size(), expected);  // band 10 at x = 10 x 4
}

}  // namespace
}  // namespace velmor::engine

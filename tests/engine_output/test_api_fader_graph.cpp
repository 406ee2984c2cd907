// The fader graph (display kind 4) on memory windows: markers and curves of the fader's
// configuration in their colours, hidden and shown again, a new configuration at the next show,
// and a new window through a player attached to the fader.
#include <gtest/gtest.h>

#include "dj_api.h"
#include "engine_host.h"
#include "memory_window.h"

namespace velmor::test {
namespace {

using namespace colors;

// Marker colours as the picture holds them: yellow at x = 20 and magenta at x = 180.
constexpr uint32_t kYellowPixel = 0xFFFF00;
constexpr uint32_t kMagentaPixel = 0xFF00FF;

class FaderGraph : public ::testing::Test {
protected:
    // Each test gets a fresh engine whose single fader is index 0; TearDown's djExit ends it
    // before the next SetUp.
    void SetUp() override {
        ASSERT_EQ(djInit(1), 1);
        djInitOutputs(0, 500);
        ASSERT_EQ(djAddFader(0, 0), 0);
    }
    void TearDown() override { djExit(); }

    EngineHost host;
};

TEST_F(FaderGraph, DefaultsOnA200By100Window) {
    TestWindow window(200, 100);
    ASSERT_EQ(djCreateFeedback(0, DJ_FEEDBACK_FADER_GRAPH, window.handle()), DJ_OK);
    EXPECT_EQ(djCreateFeedback(0, DJ_FEEDBACK_FADER_GRAPH, window.handle()), DJ_ERR_OTHER) << "one graph per fader";
    EXPECT_EQ(djCreateFeedback(5, DJ_FEEDBACK_FADER_GRAPH, window.handle()), DJ_ERR_OTHER) << "no such fader";
    EXPECT_EQ(window.countNot(kBlack), 0) << "drawn only when shown";
    ASSERT_EQ(djShowFeedback(0, DJ_FEEDBACK_FADER_GRAPH, 1), DJ_OK);

    // Markers at x = 20 and 180; the fade-out curve (0,10) (46,10) (179,90) (200,90) in red, the
    // fade-in curve (0,90) (20,90) (100,10) (200,10) in green, pens 1 and 3 wide.
    struct Point {
        int32_t x, row;
        uint32_t pixel;
    };
    // (112,50) lies on the red line from (46,10) to (179,90), and (60,50) lies on the green line
    // from (20,90) to (100,10); the black probes fall between the curves or outside them.
    for (const Point p : {Point{20, 50, kYellowPixel}, Point{180, 30, kMagentaPixel}, Point{5, 10, kRedPixel},
                          Point{40, 10, kRedPixel}, Point{112, 50, kRedPixel}, Point{190, 90, kRedPixel},
                          Point{10, 90, kGreenPixel}, Point{60, 50, kGreenPixel}, Point{150, 10, kGreenPixel},
                          Point{100, 95, kBlack}, Point{150, 50, kBlack}, Point{60, 5, kBlack}}) {
        EXPECT_EQ(window.at(p.x, p.row), p.pixel) << "(" << p.x << ", " << p.row << ")";
    }
    // At column 5 only the flat fade-out part at row 10 passes, so the 3-wide pen spans rows 9 to
    // 11.
    EXPECT_EQ(window.rowsOf(5, kRedPixel), (std::vector<int32_t>{9, 10, 11})) << "a 3-pixel pen";
    // The rows where the curves cross x = 20 take the curves' colours, so only most rows stay
    // yellow.
    EXPECT_GE(window.rowsOf(20, kYellowPixel).size(), 90u) << "the marker, under the curves where they cross it";

    ASSERT_EQ(djShowFeedback(0, DJ_FEEDBACK_FADER_GRAPH, 0), DJ_OK);
    EXPECT_EQ(window.countNot(kBlack), 0) << "hidden: filled with the background";
}

TEST_F(FaderGraph, ConfigurationsAppearAtTheNextShow) {
    TestWindow window(200, 100);
    ASSERT_EQ(djCreateFeedback(0, DJ_FEEDBACK_FADER_GRAPH, window.handle()), DJ_OK);
    // This is the live record; changes go through a copy set with djSetConfigFeedback.
    auto *graph = static_cast<FaderGraphConfig *>(djGetConfigFeedback(0, DJ_FEEDBACK_FADER_GRAPH));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->fadeOutColor, 0x0000FFu);
    EXPECT_EQ(graph->curvePenWidth, 3);
    EXPECT_EQ(graph->markerPenWidth, 1);
    ASSERT_EQ(djShowFeedback(0, DJ_FEEDBACK_FADER_GRAPH, 1), DJ_OK);

    FaderConfig config = *djGetFaderConfig(0);
    // The green line from (20,90) to (100,10) becomes vertical at x = 20, so (20,50) turns green
    // and (60,50) shows the background.
    config.fadeInEnabled = 0;  // the fade-in becomes a jump at its delay: x = 20
    ASSERT_EQ(djSetFaderConfig(0, &config), DJ_OK);
    FaderGraphConfig colours = *graph;
    colours.backgroundColor = kBlue;
    colours.curvePenWidth = 1;
    ASSERT_EQ(djSetConfigFeedback(0, DJ_FEEDBACK_FADER_GRAPH, &colours), DJ_OK);
    EXPECT_EQ(window.at(60, 50), kGreenPixel) << "not redrawn until shown again";

    ASSERT_EQ(djShowFeedback(0, DJ_FEEDBACK_FADER_GRAPH, 1), DJ_OK);
    // The background was set as COLORREF kBlue (0xFF0000) and reads back as 0x0000FF.
    EXPECT_EQ(window.at(60, 50), kBluePixel);
    EXPECT_EQ(window.at(20, 50), kGreenPixel);
    EXPECT_EQ(window.rowsOf(5, kRedPixel), (std::vector<int32_t>{10})) << "a 1-pixel pen";
    // A null record is a range error; fader 3 does not exist, so setting fails and getting returns
    // null.
    EXPECT_EQ(djSetConfigFeedback(0, DJ_FEEDBACK_FADER_GRAPH, nullptr), DJ_ERR_RANGE);
    EXPECT_EQ(djSetConfigFeedback(3, DJ_FEEDBACK_FADER_GRAPH, &colours), DJ_ERR_OTHER);
    EXPECT_EQ(djGetConfigFeedback(3, DJ_FEEDBACK_FADER_GRAPH), nullptr);
}

TEST_F(FaderGraph, ANewWindowThroughAnAttachedPlayer) {
    const int16_t a = djAddPlayer(0), b = djAddPlayer(0);
    // The graph is created with no window (handle 0) and gets one through player b, which is
    // attached to the fader.
    ASSERT_EQ(djFaderInit(0, 0, a, b), DJ_OK);
    ASSERT_EQ(djCreateFeedback(0, DJ_FEEDBACK_FADER_GRAPH, 0), DJ_OK);
    TestWindow window(100, 50);
    ASSERT_EQ(djSetFeedbackHwnd(b, DJ_FEEDBACK_FADER_GRAPH, window.handle()), DJ_OK);
    ASSERT_EQ(djShowFeedback(0, DJ_FEEDBACK_FADER_GRAPH, 1), DJ_OK);
    // Row 45 is the curves' lower level at this size: green where the fade-in starts on the left,
    // red where the fade-out ends on the right.
    EXPECT_EQ(window.at(10, 45), kGreenPixel) << "built at the new window's size: fade-in at H - 5";
    EXPECT_EQ(window.at(90, 45), kRedPixel);
}

}  // namespace
}  // namespace velmor::test

// Memory windows: the export contract, and drawing into them through the window layer and a
// display canvas (what reaches the picture, where, in which colour).
#include <gtest/gtest.h>

#include <array>

#include "dj_api.h"
#include "feedback_canvas.h"
#include "memory_window.h"
#include "window.h"

namespace velmor::engine {
namespace {

using test::TestWindow;

using namespace test::colors;

// Sizes of zero, sizes below zero and 65536 × 65536 are all refused with handle 0.
TEST(MemoryWindows, HandlesAndSizesFollowTheContract) {
    for (auto [w, h] : std::array<std::pair<int, int>, 4>{{{0, 5}, {5, 0}, {-1, 5}, {1 << 16, 1 << 16}}}) {
        EXPECT_EQ(djCreateMemoryWindow(w, h), 0u) << w << "x" << h;
    }
    TestWindow a(3, 2), b(3, 2);
    // Each window gets a handle of its own with kMemoryWindowBit set, isWindow recognises it, and
    // a new picture is all black.
    EXPECT_NE(a.handle() & kMemoryWindowBit, 0u);
    EXPECT_NE(a.handle(), b.handle());
    EXPECT_TRUE(isWindow(a.handle()));
    EXPECT_EQ(a.picture(), std::vector<uint32_t>(6, kBlack));

    // A zero width and an unknown handle that carries the bit both give DJ_ERR_RANGE. Asking for
    // an unknown handle's pixels gives null.
    EXPECT_EQ(djResizeMemoryWindow(a.handle(), 0, 2), DJ_ERR_RANGE);
    EXPECT_EQ(djResizeMemoryWindow(kMemoryWindowBit | 0x7FFFFFFu, 2, 2), DJ_ERR_RANGE);
    EXPECT_EQ(djGetMemoryWindowPixels(kMemoryWindowBit | 0x7FFFFFFu, nullptr, nullptr), nullptr);

    TestWindow gone(2, 2);
    const uint32_t handle = gone.handle();
    // Once release() is called the handle is destroyed here. A second destroy gives DJ_ERR_RANGE,
    // and the handle stops counting as a window.
    gone.release();
    EXPECT_EQ(djDestroyMemoryWindow(handle), DJ_OK);
    EXPECT_EQ(djDestroyMemoryWindow(handle), DJ_ERR_RANGE);
    EXPECT_FALSE(isWindow(handle));
    EXPECT_EQ(djGetMemoryWindowPixels(handle, nullptr, nullptr), nullptr);
}

TEST(MemoryWindows, ResizeKeepsTheTopLeftPartAndReportsTheNewSize) {
    TestWindow window(3, 3);
    auto context = openWindowContext(window.handle(), 3, 3);
    // Red fill, then a resize from 3×3 to 4×2. In the row-major picture the new column 3 is black
    // and the third row is dropped. A fill in kRed reads back as kRedPixel, the picture's own
    // pixel format.
    context->fillRect(0, 0, 3, 3, kRed);
    ASSERT_EQ(djResizeMemoryWindow(window.handle(), 4, 2), DJ_OK);
    int32_t w = 0, h = 0;
    const uint32_t *pixels = djGetMemoryWindowPixels(window.handle(), &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 8),
              (std::vector<uint32_t>{kRedPixel, kRedPixel, kRedPixel, kBlack, kRedPixel, kRedPixel, kRedPixel, kBlack}));
    uint32_t outerW = 0, outerH = 0;
    // The outer size follows the resize, with no border added.
    ASSERT_TRUE(windowOuterSize(window.handle(), outerW, outerH));
    EXPECT_EQ(outerW, 4u);
    EXPECT_EQ(outerH, 2u);
}

TEST(MemoryWindows, ThePictureHandedOutIsACopyTakenAtTheCall) {
    TestWindow window(2, 1);
    auto context = openWindowContext(window.handle(), 2, 1);
    // The pointer taken before the fill still reads black. A second call returns the same address,
    // and the picture there now includes the fill.
    const uint32_t *pixels = djGetMemoryWindowPixels(window.handle(), nullptr, nullptr);
    context->fillRect(0, 0, 2, 1, kRed);
    EXPECT_EQ(pixels[0], kBlack);
    EXPECT_EQ(djGetMemoryWindowPixels(window.handle(), nullptr, nullptr), pixels);
    EXPECT_EQ(pixels[0], kRedPixel);
}

TEST(MemoryWindows, ACanvasLandsAtTheTopLeftWithItsBottomRowLast) {
    TestWindow window(4, 3);
    auto context = openWindowContext(window.handle(), 3, 2);
    // Canvas values go through unchanged, unlike fillRect colours. The canvas's top row lands on
    // window row 0 and its bottom row on row 1, while column 3 and row 2 stay 0.
    const std::array<uint32_t, 6> bottomUp{1, 2, 3, 4, 5, 6};  // rows (1 2 3) bottom, (4 5 6) top
    context->putCanvas(bottomUp.data());
    EXPECT_EQ(window.picture(), (std::vector<uint32_t>{4, 5, 6, 0, 1, 2, 3, 0, 0, 0, 0, 0}));

    // A canvas larger than the window is cut at the window's right and bottom edges.
    TestWindow small(2, 1);
    // Only the first two values of the canvas's top row fit in a 2×1 window.
    openWindowContext(small.handle(), 3, 2)->putCanvas(bottomUp.data());
    EXPECT_EQ(small.picture(), (std::vector<uint32_t>{4, 5}));
}

TEST(MemoryWindows, LinesIncludeTheirStartLeaveOutTheirEndAndCentreWidePens) {
    TestWindow window(7, 7);
    auto context = openWindowContext(window.handle(), 7, 7);
    const std::array<LinePoint, 3> path{{{0, 1}, {4, 1}, {4, 5}}};
    // The first segment covers x 0..4 on row 1, and x = 4 is lit because the second segment starts
    // there. The second segment lights rows 1..4 and leaves its end (4, 5) out.
    context->drawLines(path.data(), path.size(), 1, kRed);
    for (int x = 0; x < 7; ++x) EXPECT_EQ(window.at(x, 1), x <= 4 ? kRedPixel : kBlack) << x;
    EXPECT_EQ(window.rowsOf(4, kRedPixel), (std::vector<int32_t>{1, 2, 3, 4}));

    TestWindow wide(7, 7);
    const std::array<LinePoint, 2> dot{{{3, 3}, {3, 4}}};
    // A segment one pixel long draws only its start. A pen 3 wide turns that into the 3×3 square
    // at columns 2..4, rows 2..4, centred on (3, 3).
    openWindowContext(wide.handle(), 7, 7)->drawLines(dot.data(), dot.size(), 3, kBlue);
    for (int row = 0; row < 7; ++row) {
        for (int x = 0; x < 7; ++x) {
            const bool inside = x >= 2 && x <= 4 && row >= 2 && row <= 4;
            EXPECT_EQ(wide.at(x, row), inside ? kBluePixel : kBlack) << x << "," << row;
        }
    }
}

TEST(MemoryWindows, DrawingPastTheEdgesOrIntoADestroyedWindowIsCutOff) {
    TestWindow window(3, 3);
    auto context = openWindowContext(window.handle(), 3, 3);
    // Unlike CFeedbackCanvas, the window context clips. This rectangle keeps columns 0..2 of rows
    // 1..2, and row 0 is the picture's first three zeros.
    context->fillRect(-2, 1, 10, 10, kRed);
    EXPECT_EQ(window.picture(), (std::vector<uint32_t>{0, 0, 0, kRedPixel, kRedPixel, kRedPixel, kRedPixel,
                                                       kRedPixel, kRedPixel}));
    const std::array<LinePoint, 2> far{{{1, -1000}, {1, 1000}}};
    // A line that runs far past both edges is cut to rows 0..2.
    context->drawLines(far.data(), far.size(), 1, kBlue);
    EXPECT_EQ(window.rowsOf(1, kBluePixel), (std::vector<int32_t>{0, 1, 2}));

    const uint32_t handle = window.handle();
    window.release();
    ASSERT_EQ(djDestroyMemoryWindow(handle), DJ_OK);
    // The context outlives its window. Its calls have no effect, but opening a new context on the
    // dead handle gives null.
    context->fillRect(0, 0, 3, 3, kBlue);  // the window is gone: nothing happens
    context->putCanvas(std::vector<uint32_t>(9, 7).data());
    EXPECT_EQ(openWindowContext(handle, 3, 3), nullptr);
}

TEST(FeedbackCanvas, ConvertsColoursAndSkipsRectanglesThatDoNotFit) {
    TestWindow window(4, 3);
    CFeedbackCanvas canvas(window.handle());
    // The canvas takes its size from the window.
    ASSERT_EQ(canvas.width, 4u);
    ASSERT_EQ(canvas.height, 3u);
    canvas.backgroundColor = kBlue;
    canvas.clear();
    // Canvas rows count from the bottom. This 2×2 rectangle lands on window rows 1..2, and
    // rectangles that do not fit are skipped whole, not clipped.
    canvas.fillRect(1, 0, 2, 2, kRed);     // fits
    canvas.fillRect(3, 0, 2, 1, kRed);     // one column too wide: skipped whole
    canvas.fillRect(0, 2, 1, 2, kRed);     // one row too tall: skipped whole
    // COLORREF 0x00123456 has BB 0x12, GG 0x34 and RR 0x56, which makes the pixel 0x563412 in
    // 0x00RRGGBB.
    canvas.setPixel(0, 2, 0x00123456);     // top-left, COLORREF 0x00BBGGRR
    canvas.setPixel(4, 0, kRed);           // outside: ignored
    canvas.copyToWindow();
    const uint32_t b = kBluePixel, r = kRedPixel;
    EXPECT_EQ(window.picture(), (std::vector<uint32_t>{0x563412, b, b, b, b, r, r, b, b, r, r, b}));

    // A canvas on something that is not a window is empty and draws nothing.
    CFeedbackCanvas none(0xFFFFFFF0u);
    // On a handle that is not a window the canvas has size 0, and the three calls only have to
    // return.
    EXPECT_EQ(none.width, 0u);
    none.clear();
    none.fillWindowWithBackground();
    none.copyToWindow();
}

}  // namespace
}  // namespace velmor::engine

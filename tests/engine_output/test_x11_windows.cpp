// Displays drawing into real X11 windows on a private X server, read back with XGetImage.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdlib.h>

#include "memory_window.h"
#include "oscilloscope.h"
#include "private_x_server.h"
#include "vu_meter.h"
#include "window.h"

namespace velmor::engine {
namespace {

using namespace test::colors;

// One server for the whole program: the engine keeps the connection it opened first. Each test
// has a connection of its own to make windows and read their pixels back.
class X11WindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new test::PrivateXServer; }
    static void TearDownTestSuite() { delete server_; }

    void SetUp() override {
        ASSERT_TRUE(server_->running()) << "Xvfb did not start";
        setenv("DISPLAY", server_->display().c_str(), 1);
        display_ = XOpenDisplay(server_->display().c_str());
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }

    Window makeWindow(unsigned width, unsigned height, unsigned border = 0) {
        const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, width, height,
                                                  border, 0, 0xFFFFFF);
        XMapWindow(display_, window);
        XSync(display_, False);
        return window;
    }

    // The window's pixel at (x, row from the top), 0x00RRGGBB.
    uint32_t pixel(Window window, int x, int row) {
        XSync(display_, False);
        XImage *image = XGetImage(display_, window, x, row, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0xFFFFFFFF;
        const uint32_t value = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return value;
    }

    static test::PrivateXServer *server_;
    Display *display_ = nullptr;
};

test::PrivateXServer *X11WindowsTest::server_ = nullptr;

TEST_F(X11WindowsTest, AWindowIdIsAWindowWithItsOuterSizeUntilItIsDestroyed) {
    const Window window = makeWindow(40, 30, 2);
    EXPECT_TRUE(isWindow(static_cast<uint32_t>(window)));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(windowOuterSize(static_cast<uint32_t>(window), width, height));
    EXPECT_EQ(width, 44u);
    EXPECT_EQ(height, 34u);

    auto context = openWindowContext(static_cast<uint32_t>(window), 44, 34);
    ASSERT_NE(context, nullptr);
    XDestroyWindow(display_, window);
    XSync(display_, False);
    EXPECT_FALSE(isWindow(static_cast<uint32_t>(window)));
    context->fillRect(0, 0, 10, 10, kBlue);  // into a window that is gone: swallowed
    EXPECT_FALSE(isWindow(0x3FFFFFFu));
}

TEST_F(X11WindowsTest, ACanvasDisplayPutsItsPictureOnTheWindow) {
    const Window window = makeWindow(20, 40);
    CVuMeter meter(static_cast<uint32_t>(window));
    meter.config.backgroundColor = kBlue;
    meter.rebuild();
    meter.show(true);
    meter.refresh(0x8000u | 0x8000u << 16, 2);  // full scale both sides: 36 rows of 40 (max 36, halved: 18)
    EXPECT_EQ(pixel(window, 0, 39), kGreenPixel);        // bottom row, left bar
    EXPECT_EQ(pixel(window, 0, 0), kBluePixel);          // top row: background
    EXPECT_EQ(pixel(window, 9, 30), kBluePixel);         // the gap between the bars
    EXPECT_EQ(pixel(window, 0, 39 - 17), kGreenPixel);   // level 18: rows 39..22
    EXPECT_EQ(pixel(window, 0, 39 - 18), 0xFF0000u);    // the red peak marker above it
}

TEST_F(X11WindowsTest, ALineDisplayDrawsWithLinesAndFills) {
    const Window window = makeWindow(30, 20);
    COscilloscope scope(static_cast<uint32_t>(window));
    scope.config.backgroundColor = kBlue;
    scope.rebuild();
    scope.show(true);
    EXPECT_EQ(pixel(window, 5, 5), kBluePixel);
    scope.refresh();  // silence: the middle row, (20 x 32767) >> 16 = 9
    EXPECT_EQ(pixel(window, 5, 9), kGreenPixel);
    EXPECT_EQ(pixel(window, 5, 10), kBluePixel);
    EXPECT_EQ(pixel(window, 29, 9), kBluePixel);  // the last line's end is left out
}

}  // namespace
}  // namespace velmor::engine

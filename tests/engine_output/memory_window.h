// A memory window for the display tests, read back through the engine's exports.
#pragma once

#include <cstdint>
#include <vector>

namespace velmor::test {

// Colours as drawing takes them (COLORREF, 0x00BBGGRR) and as the pictures hold them (0x00RRGGBB).
namespace colors {
inline constexpr uint32_t kRed = 0x0000FF;
inline constexpr uint32_t kBlue = 0xFF0000;
inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kRedPixel = 0xFF0000;
inline constexpr uint32_t kGreenPixel = 0x00FF00;
inline constexpr uint32_t kBluePixel = 0x0000FF;
}  // namespace colors

class TestWindow {
public:
    TestWindow(int32_t width, int32_t height);
    ~TestWindow();
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    uint32_t handle() const { return handle_; }
    // The picture now, top row first, 0x00RRGGBB.
    std::vector<uint32_t> picture() const;
    // One pixel, `row` counted from the top.
    uint32_t at(int32_t x, int32_t row) const;
    // Pixels of the picture that are not `value`.
    int countNot(uint32_t value) const;
    // Rows of column x that are `value`, top first.
    std::vector<int32_t> rowsOf(int32_t x, uint32_t value) const;
    // Forgets the window without destroying it (a test that destroys it itself).
    void release() { handle_ = 0; }

    const int32_t width;
    const int32_t height;

private:
    uint32_t handle_;
};

}  // namespace velmor::test

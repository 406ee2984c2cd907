/*
 * Wraps an engine memory window for the tests. The constructor creates it, and the destructor
 * destroys it unless release() has zeroed the handle. Every reader copies the pixels afresh
 * through picture(), so each call sees the picture as it is at that moment.
 */
#include "memory_window.h"

#include <algorithm>

#include "dj_api.h"

namespace velmor::test {

TestWindow::TestWindow(int32_t w, int32_t h) : width(w), height(h), handle_(djCreateMemoryWindow(w, h)) {}

TestWindow::~TestWindow() {
    if (handle_ != 0) djDestroyMemoryWindow(handle_);
}

std::vector<uint32_t> TestWindow::picture() const {
    int32_t w = 0;
    int32_t h = 0;
    const uint32_t *pixels = djGetMemoryWindowPixels(handle_, &w, &h);
    if (pixels == nullptr) return {};
    return std::vector<uint32_t>(pixels, pixels + static_cast<std::size_t>(w) * h);
}

// Indexes row by row with the width given at construction; coordinates outside the copy throw from
// vector::at.
uint32_t TestWindow::at(int32_t x, int32_t row) const { return picture().at(static_cast<std::size_t>(row) * width + x); }

int TestWindow::countNot(uint32_t value) const {
    const auto all = picture();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](uint32_t p) { return p != value; }));
}

std::vector<int32_t> TestWindow::rowsOf(int32_t x, uint32_t value) const {
    const auto all = picture();
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < height; ++row) {
        if (all.at(static_cast<std::size_t>(row) * width + x) == value) rows.push_back(row);
    }
    return rows;
}

}  // namespace velmor::test

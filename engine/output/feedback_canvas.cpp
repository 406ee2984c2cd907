/*
 * Implements the display canvas. A pixel buffer is sized at construction to the window's outer
 * size. clear, setPixel and fillRect write converted colours into it, and copyToWindow pushes it
 * whole to the window. Other calls draw into the window directly through the device context. The
 * style setters store their colours and then clear, so the buffer starts in the new background. A
 * failed size lookup leaves the size, buffer and context empty, and then no drawing call touches
 * anything.
 */
#include "feedback_canvas.h"

#include <algorithm>

#include "pixel_color.h"

namespace velmor::engine {

CFeedbackCanvas::CFeedbackCanvas(uint32_t window) {
    uint32_t outerWidth = 0;
    uint32_t outerHeight = 0;
    if (!windowOuterSize(window, outerWidth, outerHeight)) return;
    width = outerWidth;
    height = outerHeight;
    // The product is taken in size_t so width times height cannot overflow 32 bits.
    pixels_.assign(static_cast<std::size_t>(width) * height, 0u);
    context_ = openWindowContext(window, width, height);
}

void CFeedbackCanvas::takeBarStyle(int16_t showPeakFlag, DjColor bar, DjColor peak, DjColor background) {
    showPeak = showPeakFlag;
    barColor = bar;
    peakColor = peak;
    backgroundColor = background;
    clear();
}

void CFeedbackCanvas::takeLineStyle(DjColor line, DjColor background) {
    lineColor = line;
    backgroundColor = background;
    clear();
}

void CFeedbackCanvas::clear() { std::fill(pixels_.begin(), pixels_.end(), pixelColor(backgroundColor)); }

void CFeedbackCanvas::setPixel(uint32_t x, uint32_t y, DjColor color) {
    // Rows are stored bottom-up, at y times width plus x. For example (3, 2) in a 100-wide canvas
    // is element 203.
    if (x < width && y < height) pixels_[static_cast<std::size_t>(y) * width + x] = pixelColor(color);
}

void CFeedbackCanvas::fillRect(uint32_t x, uint32_t y, uint32_t w, uint32_t h, DjColor color) {
    // 64-bit sums keep a large x + w from wrapping past the check. For example width 100, x 90 and
    // w 20 is skipped entirely.
    if (uint64_t{x} + w > width || uint64_t{y} + h > height) return;
    const uint32_t value = pixelColor(color);
    for (uint32_t row = y; row < y + h; ++row) {
        const auto start = pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width + x;
        std::fill(start, start + w, value);
    }
}

void CFeedbackCanvas::copyToWindow() {
    // Nothing is copied without a context or with an empty buffer.
    if (context_ && !pixels_.empty()) context_->putCanvas(pixels_.data());
}

void CFeedbackCanvas::fillWindowWithBackground() {
    if (context_) {
        context_->fillRect(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height), backgroundColor);
    }
}

void CFeedbackCanvas::drawWindowLines(const LinePoint *points, std::size_t count, int32_t penWidth,
                                      DjColor color) {
    if (context_) context_->drawLines(points, count, penWidth, color);
}

}  // namespace velmor::engine

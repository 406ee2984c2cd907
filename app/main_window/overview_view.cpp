/*
 * Draws a song's envelope, its section and its play head across the widget's width, and turns
 * left-button input into seeks and section edits. timeAt and xOf map between pixel columns and
 * song ms, and all drawing and hit tests go through them. A press near a handle starts a drag that
 * changes start_ or end_ only locally and repaints. Only on release is sectionDragged emitted, and
 * setSection is ignored during the drag. A press anywhere else emits seekRequested at once.
 */
#include "overview_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tarvio {
namespace {
const QColor kBackground(10, 12, 16);
const QColor kEnvelope(70, 150, 190);
const QColor kSection(255, 200, 60, 60);
const QColor kHandle(255, 200, 60);
const QColor kHead(255, 255, 255);
}  // namespace

OverviewView::OverviewView(QWidget *parent) : QWidget(parent) {
    setMouseTracking(true);
    setToolTip(QStringLiteral(" Click to play from there; drag the section's handles to move its ends "));
}

void OverviewView::setEnvelope(std::vector<float> minMax) {
    minMax_ = std::move(minMax);
    update();
}

void OverviewView::setTimes(int32_t positionMs, int32_t durationMs) {
    position_ = positionMs;
    duration_ = durationMs;
    update();
}

void OverviewView::setSection(int32_t start, int32_t end) {
    if (dragging_ != Grip::None) return;  // the drag shows its own until it is let go
    start_ = start;
    end_ = end;
    update();
}

int32_t OverviewView::timeAt(int x) const {
    if (duration_ <= 0 || width() <= 1) return -1;
    const int clamped = std::clamp(x, 0, width() - 1);
    // The first and last columns map to 0 and the duration, and x outside them is clamped. The
    // 64-bit product avoids overflow: width 1001, x 500, duration 600000 gives 500 × 600000 / 1000
    // = 300000.
    return static_cast<int32_t>(static_cast<int64_t>(clamped) * duration_ / (width() - 1));
}

int OverviewView::xOf(int32_t ms) const {
    if (duration_ <= 0) return 0;
    // Times outside 0..duration are clamped, so a head past the end sits on the last column.
    return static_cast<int>(static_cast<int64_t>(std::clamp(ms, 0, duration_)) * (width() - 1) / duration_);
}

OverviewView::Grip OverviewView::gripAt(int x) const {
    // Without a section end, neither handle can be grabbed.
    if (duration_ <= 0 || end_ <= 0) return Grip::None;
    if (std::abs(x - xOf(end_)) <= kHandleReach) return Grip::End;  // the end first: it is dragged more
    // A start of 0 is drawn at the left edge but gives no handle to grab.
    if (start_ > 0 && std::abs(x - xOf(start_)) <= kHandleReach) return Grip::Start;
    return Grip::None;
}

void OverviewView::paintEnvelope(QPainter &painter) const {
    const std::size_t points = minMax_.size() / 2;
    if (points == 0) return;
    // The scale leaves one pixel at the top and bottom, so values in −1..1 stay inside the widget.
    const double middle = height() / 2.0, scale = height() / 2.0 - 1.0;
    painter.setPen(kEnvelope);
    for (int x = 0; x < width(); ++x) {
        // Each column takes the points from x·points/width up to (x+1)·points/width, at least one.
        // For example, 2000 points over 500 columns gives 4 per column, and 100 points over 500
        // columns repeats each point about five times. Low and high both start at 0, so every line
        // reaches the centre.
        const std::size_t first = static_cast<std::size_t>(x) * points / static_cast<std::size_t>(width());
        const std::size_t last = std::max(first + 1, static_cast<std::size_t>(x + 1) * points / static_cast<std::size_t>(width()));
        float low = 0, high = 0;
        for (std::size_t p = first; p < std::min(last, points); ++p) {
            low = std::min(low, minMax_[2 * p]);
            high = std::max(high, minMax_[2 * p + 1]);
        }
        painter.drawLine(QPointF(x + 0.5, middle - high * scale), QPointF(x + 0.5, middle - low * scale));
    }
}

void OverviewView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    paintEnvelope(painter);
    // Without a duration only the background and envelope are drawn.
    if (duration_ <= 0) return;
    if (end_ > 0) {
        const int from = start_ > 0 ? xOf(start_) : 0, to = xOf(end_);
        // Ordering by min and max keeps the shade drawn while a dragged start passes the end.
        painter.fillRect(QRect(QPoint(std::min(from, to), 0), QPoint(std::max(from, to), height() - 1)), kSection);
        painter.setPen(QPen(kHandle, 2));
        for (int x : {from, to}) {
            painter.drawLine(x, 0, x, height() - 1);
            painter.fillRect(QRect(x - 3, 0, 7, 6), kHandle);
        }
    }
    if (position_ >= 0) {
        painter.setPen(kHead);
        painter.drawLine(xOf(position_), 0, xOf(position_), height() - 1);
    }
}

void OverviewView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    const int x = qRound(event->position().x());
    dragging_ = gripAt(x);
    if (dragging_ != Grip::None) return;
    const int32_t at = timeAt(x);
    if (at >= 0) emit seekRequested(at);
}

void OverviewView::mouseMoveEvent(QMouseEvent *event) {
    const int x = qRound(event->position().x());
    if (dragging_ == Grip::None) {
        // Mouse tracking from the constructor brings hover moves here, and they only change the
        // cursor.
        setCursor(gripAt(x) != Grip::None ? Qt::SizeHorCursor : Qt::PointingHandCursor);
        return;
    }
    dragTo(x);
}

void OverviewView::dragTo(int x) {
    (dragging_ == Grip::Start ? start_ : end_) = std::max(timeAt(x), 1);
    update();
}

void OverviewView::mouseReleaseEvent(QMouseEvent *event) {
    if (dragging_ == Grip::None || event->button() != Qt::LeftButton) return;
    // The mark moves to the release point first, so the final position counts even without a last
    // move event.
    dragTo(qRound(event->position().x()));
    dragging_ = Grip::None;
    emit sectionDragged(start_, end_);
}

}  // namespace tarvio

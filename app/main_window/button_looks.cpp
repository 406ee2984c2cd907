/*
 * Draws every look of the picture buttons with QPainter shapes, so they scale to any rectangle.
 * drawLook maps a Look number to one private painter; those share drawFace for the raised or sunk
 * face, inner for the symbol's inset box, which sinks a pixel when pressed, and drawGlow for the
 * halo of a lit state. drawLook saves and restores the painter, so callers keep their pen, brush
 * and hints, and a number outside the enumeration draws nothing. lookPixmap renders a look into a
 * transparent pixmap, and drawResetPicture paints the reset picture on its own.
 */
#include "button_looks.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace tarvio {
namespace {

// The face's gradient ends; a pressed face swaps them so it looks lit from below.
const QColor kFaceTop(70, 74, 82);
const QColor kFaceBottom(28, 30, 34);
const QColor kPlayGreen(60, 200, 90);
const QColor kPlayLit(140, 255, 150);
const QColor kLoopCyan(80, 210, 230);
const QColor kAmber(255, 180, 40);
const QColor kRecordRed(220, 50, 40);
const QColor kDisabledGrey(95, 98, 104);

// A rounded button face; pressed faces are darker and lit from below.
void drawFace(QPainter &p, const QRectF &r, bool pressed) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, pressed ? kFaceBottom : kFaceTop);
    // darker(130) divides the brightness by 1.3, so the pressed face's lower end is a dimmer
    // kFaceTop.
    g.setColorAt(1, pressed ? kFaceTop.darker(130) : kFaceBottom);
    p.setPen(QPen(pressed ? QColor(20, 20, 20) : QColor(120, 124, 132), 1));
    p.setBrush(g);
    // The corner radius is 18% of the shorter side: a 40 by 30 face gets a radius of 5.4.
    const qreal radius = std::min(r.width(), r.height()) * 0.18;
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

QRectF inner(const QRectF &r, qreal fraction, bool pressed) {
    // The same fraction is cut from every side: 0.28 of a 40-px-wide face removes 11.2 px each
    // side, leaving 17.6 px.
    const qreal dx = r.width() * fraction, dy = r.height() * fraction;
    QRectF in = r.adjusted(dx, dy, -dx, -dy);
    if (pressed) in.translate(1, 1);  // the symbol sinks with the face
    return in;
}

void drawTriangle(QPainter &p, const QRectF &r, const QColor &colour) {
    QPolygonF tri;
    // The triangle points right: its upright left side sits 12% in from the box's left, its tip at
    // the right edge's middle.
    tri << QPointF(r.left() + r.width() * 0.12, r.top()) << QPointF(r.right(), r.center().y())
        << QPointF(r.left() + r.width() * 0.12, r.bottom());
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(tri);
}

void drawGlow(QPainter &p, const QRectF &r, const QColor &colour) {
    // The halo reaches 60% of the box's size from its centre, past the box's own half size, so it
    // spills around the symbol, fading from alpha 90 to fully clear.
    QRadialGradient glow(r.center(), r.width() * 0.6);
    QColor c = colour;
    c.setAlpha(90);
    glow.setColorAt(0, c);
    c.setAlpha(0);
    glow.setColorAt(1, c);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(r.center(), r.width() * 0.6, r.height() * 0.6);
}

void drawPlay(QPainter &p, const QRectF &r, bool pressed, bool playing) {
    drawFace(p, r, pressed);
    const QRectF in = inner(r, 0.28, pressed);
    // The glow is painted first so the triangle lies over it.
    if (playing) drawGlow(p, in, kPlayLit);
    // A playing button stays lit even while pressed; only a stopped one darkens when pressed.
    drawTriangle(p, in, playing ? kPlayLit : (pressed ? kPlayGreen.darker(120) : kPlayGreen));
}

void drawLoopArrow(QPainter &p, const QRectF &r, const QColor &colour) {
    // The stroke is 12% of the box width but never under 1.5 px: a 20-px box gives 2.4 px.
    const qreal w = std::max<qreal>(1.5, r.width() * 0.12);
    p.setPen(QPen(colour, w, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The ring is inset by the pen width so the stroke stays inside the box.
    const QRectF ring = r.adjusted(w, w, -w, -w);
    // Angles are in sixteenths of a degree: the arc starts at 60 degrees and runs 300 degrees to
    // 0, leaving a gap at the upper right.
    p.drawArc(ring, 60 * 16, 300 * 16);
    // Arrow head at the open end of the ring.
    const QPointF tip(ring.center().x() + ring.width() / 2 * 0.5, ring.top() + ring.height() * 0.067);
    QPolygonF head;
    // The head's three corners make a small triangle pointing right from the tip.
    head << tip + QPointF(-w * 1.6, -w * 1.4) << tip + QPointF(w * 1.8, 0) << tip + QPointF(-w * 1.2, w * 1.8);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

void drawLoop(QPainter &p, const QRectF &r, int look) {
    // Only kLoopPressed sinks the face, only kLoopUnavailable is grey and only kLoopReady glows.
    const bool pressed = look == kLoopPressed;
    drawFace(p, r, pressed);
    const QRectF in = inner(r, 0.24, pressed);
    const QColor colour = look == kLoopUnavailable ? kDisabledGrey : kLoopCyan;
    if (look == kLoopReady) drawGlow(p, in, kLoopCyan);
    drawLoopArrow(p, in, pressed ? colour.darker(120) : colour);
}

void drawPause(QPainter &p, const QRectF &r, int look) {
    const bool pressed = look == kPausePressed;
    drawFace(p, r, pressed);
    const QRectF in = inner(r, 0.3, pressed);
    const QColor colour = look == kPauseEngaged ? kAmber : QColor(215, 218, 224);
    if (look == kPauseEngaged) drawGlow(p, in, kAmber);
    p.setPen(Qt::NoPen);
    p.setBrush(pressed ? colour.darker(125) : colour);
    // Each bar is 34% of the inner width, leaving 32% between them.
    const qreal bar = in.width() * 0.34;
    p.drawRect(QRectF(in.left(), in.top(), bar, in.height()));
    p.drawRect(QRectF(in.right() - bar, in.top(), bar, in.height()));
}

void drawRecord(QPainter &p, const QRectF &r, int look) {
    const bool pressed = look == kRecordPressed;
    drawFace(p, r, pressed);
    const QRectF in = inner(r, 0.3, pressed);
    p.setPen(QPen(QColor(20, 20, 20), 1));
    // The pressed record dot is dimmed strongly, by a factor of 1.9.
    p.setBrush(pressed ? kRecordRed.darker(190) : kRecordRed);
    p.drawEllipse(in);
}

void drawToggle(QPainter &p, const QRectF &r, int look) {
    // Toggles have a plain square face: green when on, amber while pressed, near black when off,
    // shaded along the diagonal.
    QColor fill = look == kToggleOn ? QColor(40, 210, 80) : look == kTogglePressed ? kAmber : QColor(40, 42, 46);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, fill.lighter(140));
    g.setColorAt(1, fill.darker(130));
    p.setBrush(g);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

void drawClear(QPainter &p, const QRectF &r, bool pressed) {
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(pressed ? QColor(90, 30, 30) : QColor(40, 42, 46));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    const QRectF in = inner(r, 0.28, pressed);
    // The cross uses the loop arrow's width rule, 12% of the width with a 1.5-px minimum, but of
    // the whole button rather than the inner box.
    p.setPen(QPen(pressed ? QColor(255, 120, 110) : QColor(230, 80, 70), std::max<qreal>(1.5, r.width() * 0.12),
                  Qt::SolidLine, Qt::RoundCap));
    p.drawLine(in.topLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomLeft());
}

// A metal knob with a grip line across its long side.
void drawKnob(QPainter &p, const QRectF &r, bool vertical, bool held) {
    // A vertical knob is shaded from left to right and a horizontal one from top to bottom; the
    // grip line then crosses the long side, level for a vertical knob and upright for a horizontal
    // one.
    QLinearGradient g(vertical ? r.topLeft() : r.topLeft(), vertical ? r.topRight() : r.bottomLeft());
    // A held knob turns gold so the drag shows.
    const QColor light = held ? QColor(255, 236, 170) : QColor(225, 228, 234);
    const QColor dark = held ? QColor(170, 130, 40) : QColor(110, 114, 122);
    g.setColorAt(0, light);
    g.setColorAt(0.5, light.darker(115));
    g.setColorAt(1, dark);
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(g);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(held ? QColor(120, 60, 0) : QColor(40, 40, 40), 1));
    if (vertical)
        p.drawLine(QPointF(r.left() + 2, r.center().y()), QPointF(r.right() - 2, r.center().y()));
    else
        p.drawLine(QPointF(r.center().x(), r.top() + 2), QPointF(r.center().x(), r.bottom() - 2));
}

}  // namespace

void drawLook(QPainter &painter, const QRect &rect, int look) {
    // Saved and restored around all drawing so the caller's painter settings are unchanged after
    // the call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r(rect);
    switch (look) {
    case kPlayIdle: drawPlay(painter, r, false, false); break;
    case kPlayPressedStopped: drawPlay(painter, r, true, false); break;
    case kPlayPlaying: drawPlay(painter, r, false, true); break;
    case kPlayPressedPlaying: drawPlay(painter, r, true, true); break;
    case kLoopUnavailable:
    case kLoopReady:
    case kLoopPressed: drawLoop(painter, r, look); break;
    case kPauseIdle:
    case kPausePressed:
    case kPauseEngaged: drawPause(painter, r, look); break;
    case kRecordIdle:
    case kRecordPressed: drawRecord(painter, r, look); break;
    case kToggleOff:
    case kToggleOn:
    case kTogglePressed: drawToggle(painter, r, look); break;
    case kClearPressed: drawClear(painter, r, true); break;
    case kClearIdle: drawClear(painter, r, false); break;
    case kVolumeKnob: drawKnob(painter, r, true, false); break;
    case kVolumeKnobHeld: drawKnob(painter, r, true, true); break;
    case kHorizontalKnob: drawKnob(painter, r, false, false); break;
    case kHorizontalKnobHeld: drawKnob(painter, r, false, true); break;
    default: break;  // no picture
    }
    painter.restore();
}

QPixmap lookPixmap(int look, QSize size) {
    QPixmap pixmap(size);
    // Cleared to transparent before painting, so the rounded corners and the halo's edges stay
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawLook(painter, QRect(QPoint(0, 0), size), look);
    return pixmap;
}

void drawResetPicture(QPainter &painter, const QRect &rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Half-pixel inset, as for the faces, keeps the one-pixel border on whole pixels.
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(140, 140, 140), 1));
    painter.setBrush(QColor(45, 47, 52));
    painter.drawRoundedRect(r, 2, 2);
    // A centre mark: the knob goes back to the middle.
    painter.setPen(QPen(QColor(230, 230, 120), 1.5));
    // The two lines cross at the centre, each stopping 2 px short of the border.
    painter.drawLine(QPointF(r.center().x(), r.top() + 2), QPointF(r.center().x(), r.bottom() - 2));
    painter.drawLine(QPointF(r.left() + 2, r.center().y()), QPointF(r.right() - 2, r.center().y()));
    painter.restore();
}

}  // namespace tarvio

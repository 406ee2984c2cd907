/*
 * Paints a clickable button as a rounded gradient plate with a line-drawn glyph at its left and
 * the caption to its right. The constructor stores which glyph to draw and sets a small pixel font
 * and a pointing cursor. paintEvent draws the plate, places the glyph box and caption, and hands
 * the box to drawGlyph, which strokes one path chosen by glyph_. The pressed look is read from
 * isDown on each paint: it swaps the plate's gradient and border colours and moves glyph and
 * caption by one pixel.
 */
#include "nav_button.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tarvio {

NavButton::NavButton(QWidget *parent, Glyph glyph, const QString &caption) : QAbstractButton(parent), glyph_(glyph) {
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    QFont captionFont = font();
    // Only the size changes here; family and weight stay those of the widget's own font.
    captionFont.setPixelSize(11);  // "Home Page" fits beside its picture
    setFont(captionFont);
}

void NavButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool down = isDown();
    // Inset by half a pixel so the one-pixel border is stroked on whole pixels inside the widget
    // rather than half outside it.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(plate.topLeft(), plate.bottomLeft());
    // Pressed, the gradient runs dark at the top to lighter at the bottom, the reverse of the
    // raised plate.
    fill.setColorAt(0, down ? QColor(24, 30, 42) : QColor(78, 96, 126));
    fill.setColorAt(1, down ? QColor(52, 64, 86) : QColor(26, 32, 46));
    p.setPen(down ? QColor(20, 24, 30) : QColor(120, 140, 170));
    p.setBrush(fill);
    p.drawRoundedRect(plate, 4, 4);

    // Pressed, the picture sinks by a pixel.
    const QPointF shift = down ? QPointF(1, 1) : QPointF(0, 0);
    // The glyph is a square 55% of the height, 8 px from the left and centred vertically: a
    // 40-px-high button gives a 22-px box at y 9, or at (9, 10) when pressed.
    const qreal side = height() * 0.55;
    const QRectF glyphBox(QPointF(8, (height() - side) / 2) + shift, QSizeF(side, side));
    drawGlyph(p, glyphBox);
    p.setPen(QColor(230, 235, 245));
    // The caption starts 6 px right of the glyph and ends 4 px before the right edge; only the
    // vertical shift is added here, since glyphBox already carries the horizontal one.
    p.drawText(QRectF(glyphBox.right() + 6, shift.y(), width() - glyphBox.right() - 10, height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}

void NavButton::drawGlyph(QPainter &p, const QRectF &b) const {
    // Glyphs are stroked outlines only: a 2-px round-capped pen and no fill.
    p.setPen(QPen(QColor(255, 220, 120), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const qreal l = b.left(), r = b.right(), t = b.top(), bo = b.bottom(), cx = b.center().x(), cy = b.center().y();
    QPainterPath path;
    switch (glyph_) {
    case Glyph::Home:
        // The roof runs from the left middle up to the top centre and down to the right middle;
        // the walls, inset by 20% of the width, start a pixel above the middle so they meet the
        // roof's lines.
        path.moveTo(l, cy);
        path.lineTo(cx, t);
        path.lineTo(r, cy);
        path.moveTo(l + b.width() * 0.2, cy - 1);
        path.lineTo(l + b.width() * 0.2, bo);
        path.lineTo(r - b.width() * 0.2, bo);
        path.lineTo(r - b.width() * 0.2, cy - 1);
        break;
    case Glyph::Updates:  // an arrow down onto a tray
        path.moveTo(cx, t);
        // The shaft stops at 70% of the height, where both sides of the head, starting at a
        // quarter of the width in from each edge, meet it.
        path.lineTo(cx, bo - b.height() * 0.3);
        path.moveTo(l + b.width() * 0.25, cy - 1);
        path.lineTo(cx, bo - b.height() * 0.3);
        path.lineTo(r - b.width() * 0.25, cy - 1);
        // The tray is a U along the bottom whose sides rise 15% of the height.
        path.moveTo(l, bo - b.height() * 0.15);
        path.lineTo(l, bo);
        path.lineTo(r, bo);
        path.lineTo(r, bo - b.height() * 0.15);
        break;
    case Glyph::Back:
    case Glyph::Forward: {
        const bool back = glyph_ == Glyph::Back;
        // Back and Forward mirror each other: the tip is the left or right edge, and the head's
        // wings start 10% of the width past the centre towards the tip, at the top and bottom, and
        // meet at the tip.
        const qreal tip = back ? l : r, tail = back ? r : l, head = back ? cx - b.width() * 0.1 : cx + b.width() * 0.1;
        path.moveTo(tail, cy);
        path.lineTo(tip, cy);
        path.moveTo(head, t);
        path.lineTo(tip, cy);
        path.lineTo(head, bo);
        break;
    }
    case Glyph::Quit:
        // Two diagonals corner to corner make a cross.
        path.moveTo(l, t);
        path.lineTo(r, bo);
        path.moveTo(r, t);
        path.lineTo(l, bo);
        break;
    }
    // Each moveTo starts a separate stroke, so one drawPath draws all the parts without joining
    // them.
    p.drawPath(path);
}

}  // namespace tarvio

/*
 * Paints one of a fixed set of plain backgrounds, chosen once by the Kind given at construction.
 * The widget keeps no other state and handles no input. Gradients run from top to bottom, and the
 * framed kinds draw their outline one pixel inside the right and bottom edges.
 */
#include "panels.h"

#include <QLinearGradient>
#include <QPainter>

namespace tarvio {

PaintedPanel::PaintedPanel(QWidget *parent, Kind kind) : QWidget(parent), kind_(kind) {}

void PaintedPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRectF r(rect());
    switch (kind_) {
    case Kind::TopBar: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(62, 78, 104));
        g.setColorAt(0.5, QColor(30, 40, 58));
        g.setColorAt(1, QColor(12, 16, 24));
        p.fillRect(r, g);
        p.setPen(QColor(90, 110, 140));
        // A lighter line along the bottom edge parts the bar from what lies below it.
        p.drawLine(r.bottomLeft(), r.bottomRight());
        break;
    }
    case Kind::Panel: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(38, 40, 46));
        g.setColorAt(1, QColor(18, 19, 22));
        p.fillRect(r, g);
        p.setPen(QColor(70, 74, 82));
        // Shrinking by one pixel keeps the one-pixel pen inside the widget, so the right and
        // bottom edges of the frame stay visible.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    }
    case Kind::VerticalTrack:
    case Kind::HorizontalTrack: {
        p.fillRect(r, QColor(12, 12, 14));
        p.setPen(QColor(80, 84, 92));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // Both track kinds share the box; only the groove's direction and the place of the centre
        // mark differ.
        const bool vertical = kind_ == Kind::VerticalTrack;
        // A groove along the middle and a mark at the centre.
        p.setPen(QPen(QColor(100, 104, 112), 2));
        if (vertical) {
            // The groove stops 4 pixels short of each end. The centre mark is a short tick at the
            // left side for vertical tracks and at the top for horizontal ones.
            p.drawLine(QPointF(r.center().x(), 4), QPointF(r.center().x(), r.bottom() - 4));
            p.setPen(QColor(150, 150, 90));
            p.drawLine(QPointF(2, r.center().y()), QPointF(5, r.center().y()));
        } else {
            p.drawLine(QPointF(4, r.center().y()), QPointF(r.right() - 4, r.center().y()));
            p.setPen(QColor(150, 150, 90));
            p.drawLine(QPointF(r.center().x(), 1), QPointF(r.center().x(), 3));
        }
        break;
    }
    case Kind::PositionBar: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(20, 22, 26));
        g.setColorAt(1, QColor(50, 54, 60));
        p.fillRect(r, g);
        p.setPen(QColor(90, 94, 100));
        // The line across the middle is inset 2 pixels at each end.
        p.drawLine(QPointF(2, r.center().y()), QPointF(r.right() - 2, r.center().y()));
        break;
    }
    case Kind::PanLine:
        p.setPen(QPen(QColor(150, 154, 160), 1));
        p.drawLine(QPointF(0, r.center().y()), QPointF(r.right(), r.center().y()));
        break;
    case Kind::Separator:
        // Two one-pixel columns, dark then light, at the left edge whatever the widget's width.
        p.fillRect(QRectF(0, 0, 1, r.height()), QColor(20, 24, 30));
        p.fillRect(QRectF(1, 0, 1, r.height()), QColor(110, 130, 160));
        break;
    }
}

}  // namespace tarvio

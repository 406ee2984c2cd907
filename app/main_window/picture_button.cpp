/*
 * Two small painted widgets that pass their input out as signals. PictureButton draws a numbered
 * look from button_looks.h, or the reset picture for kResetLook. It forwards each press, move and
 * release with the pointer's screen position, and the window decides what they mean. TextButton
 * paints its text over an optional fill and border, and shifts the text while it is held.
 */
#include "picture_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "button_looks.h"

namespace tarvio {

PictureButton::PictureButton(QWidget *parent, int look) : QWidget(parent), look_(look) {}

void PictureButton::setLook(int look) {
    // Setting the same look again skips the repaint.
    if (look == look_) return;
    look_ = look;
    update();
}

void PictureButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (look_ == kResetLook)
        drawResetPicture(painter, rect());
    else
        drawLook(painter, rect(), look_);
}

void PictureButton::mousePressEvent(QMouseEvent *event) {
    emit mousePressed(event->button(), event->globalPosition());
}

// Without mouse tracking, Qt delivers moves only while a button is held, so these report drags.
void PictureButton::mouseMoveEvent(QMouseEvent *event) { emit mouseMoved(event->globalPosition()); }

void PictureButton::mouseReleaseEvent(QMouseEvent *event) {
    emit mouseReleased(event->button(), event->globalPosition());
}

TextButton::TextButton(QWidget *parent, const QString &text) : QWidget(parent), text_(text) {}

void TextButton::setText(const QString &text) {
    text_ = text;
    update();
}

void TextButton::setColours(const QColor &text, const QColor &background) {
    textColour_ = text;
    background_ = background;
    update();
}

void TextButton::setBordered(bool bordered) {
    bordered_ = bordered;
    update();
}

void TextButton::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void TextButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (background_.alpha() > 0) painter.fillRect(rect(), background_);
    if (bordered_) {
        painter.setPen(QColor(150, 150, 150));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // Disabled text is drawn darkened rather than hidden.
    painter.setPen(isEnabled() ? textColour_ : textColour_.darker(200));
    painter.setFont(font());
    QRect area = rect().adjusted(1, 0, -1, 0);
    // The one-pixel shift while held gives the pressed look.
    if (down_) area.translate(1, 1);
    painter.drawText(area, static_cast<int>(alignment_) | Qt::TextWordWrap, text_);
}

void TextButton::mousePressEvent(QMouseEvent *) {
    down_ = true;
    update();
}

void TextButton::mouseReleaseEvent(QMouseEvent *event) {
    down_ = false;
    update();
    emit mouseReleased(event->button());
    // A release outside the widget sends no click, but mouseReleased is still emitted for it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace tarvio

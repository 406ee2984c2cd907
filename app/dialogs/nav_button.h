// The browser window's picture buttons: a glyph and a caption on a raised plate, drawn pressed
// while the mouse button is down; clicked on release over the button.
#pragma once

#include <QAbstractButton>

namespace tarvio {

class NavButton : public QAbstractButton {
public:
    enum class Glyph { Home, Updates, Back, Forward, Quit };
    NavButton(QWidget *parent, Glyph glyph, const QString &caption);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawGlyph(QPainter &p, const QRectF &box) const;

    Glyph glyph_;
};

}  // namespace tarvio

// A picture that reacts to mouse press, move and release: the window's picture buttons and knobs.
// It reports the button and the pointer's screen position; what a press means is up to the window.
#pragma once

#include <QPointF>
#include <QWidget>

namespace tarvio {

class PictureButton : public QWidget {
    Q_OBJECT
public:
    // Look 0 shows nothing; kResetLook shows the small reset picture.
    static constexpr int kResetLook = 100;

    explicit PictureButton(QWidget *parent, int look = 0);

    int look() const { return look_; }
    void setLook(int look);

signals:
    void mousePressed(Qt::MouseButton button, QPointF screenPos);
    void mouseMoved(QPointF screenPos);
    void mouseReleased(Qt::MouseButton button, QPointF screenPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int look_;
};

// A label that works as a button: clicked on release of the left button, and every release
// reported with its button.
class TextButton : public QWidget {
    Q_OBJECT
public:
    TextButton(QWidget *parent, const QString &text);

    QString text() const { return text_; }
    void setText(const QString &text);
    void setColours(const QColor &text, const QColor &background);
    void setBordered(bool bordered);
    void setAlignment(Qt::Alignment alignment);

signals:
    void clicked();
    void mouseReleased(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString text_;
    QColor textColour_{Qt::white};
    QColor background_{Qt::transparent};
    bool bordered_ = false;
    bool down_ = false;
    Qt::Alignment alignment_ = Qt::AlignCenter;
};

}  // namespace tarvio

// The spectrum panel `SpecBox`: shows the picture of a player's spectrum display that the control
// holds, copied on a window-thread timer at the display's own period, so it needs no native
// window of its own. A resize of the panel has the display redrawn at the new size, so the
// picture is never stretched.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "../player_control/player_control.h"

namespace tarvio {

class SpectrumPanel : public QWidget {
public:
    SpectrumPanel(QWidget *parent, PlayerControl &control);

    // Attaches the player's spectrum display at the panel's size and starts showing its picture.
    void attach(int16_t player);
    // The picture shown now; null before attach.
    const QImage &picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    PlayerControl &control_;
    QTimer timer_;
    QImage picture_;
    int16_t player_ = 0;
    bool attached_ = false;
};

}  // namespace tarvio

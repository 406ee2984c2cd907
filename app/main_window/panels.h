// Plain painted parts of the window: the top bar picture, panel backgrounds, knob tracks and the
// position bar.
#pragma once

#include <QWidget>

namespace tarvio {

class PaintedPanel : public QWidget {
public:
    enum class Kind { TopBar, Panel, VerticalTrack, HorizontalTrack, PositionBar, PanLine, Separator };
    PaintedPanel(QWidget *parent, Kind kind);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind kind_;
};

}  // namespace tarvio

#include "spectrum_panel.h"

#include <QPainter>

namespace tarvio {

SpectrumPanel::SpectrumPanel(QWidget *parent, PlayerControl &control) : QWidget(parent), control_(control) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setInterval(kSpectrumPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &SpectrumPanel::refresh);
}

void SpectrumPanel::attach(int16_t player) {
    player_ = player;
    attached_ = true;
    control_.attachSpectrum(player_, size());
    refresh();
    timer_.start();
}

void SpectrumPanel::refresh() {
    QImage next = control_.spectrumPicture(player_);
    if (next == picture_) return;  // stopped or paused: nothing to repaint
    picture_ = std::move(next);
    update();
}

void SpectrumPanel::resizeEvent(QResizeEvent *) {
    if (!attached_) return;
    control_.attachSpectrum(player_, size());
    refresh();
}

void SpectrumPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // Drawn at its own size: a picture of the old size, until the display is redrawn, stays crisp.
    if (!picture_.isNull()) p.drawImage(QPoint(0, 0), picture_);
}

}  // namespace tarvio

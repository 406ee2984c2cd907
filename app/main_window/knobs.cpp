// The speed, pitch, volume and pan knobs and their reset pictures.
#include <QLabel>

#include "button_looks.h"
#include "config_file.h"
#include "form1.h"
#include "knob_math.h"

namespace tarvio {

void Form1::knobPressed(PictureButton *knob, int heldLook, QPointF screenPos) {
    if (heldLook) knob->setLook(heldLook);
    const bool vertical = knob == btnVolume;
    state.dragAnchor = vertical ? qRound(screenPos.y()) - knob->y() : qRound(screenPos.x()) - knob->x();
    state.sliderDragging = true;
}

void Form1::knobReleased(PictureButton *knob, int idleLook) {
    state.sliderDragging = false;
    if (idleLook) knob->setLook(idleLook);
}

void Form1::speedMoved(QPointF screenPos) {
    if (!state.sliderDragging) return;
    const int p = clampOffset(qRound(screenPos.x()) - state.dragAnchor, 0, kSliderMax);
    state.tempo = tempoFromOffset(p);
    control_.setTempo(0, state.tempo);
    btnBPM->move(p, btnBPM->y());
}

void Form1::pitchMoved(QPointF screenPos) {
    if (!state.sliderDragging) return;
    const int p = clampOffset(qRound(screenPos.x()) - state.dragAnchor, 0, kSliderMax);
    state.semitones = semitonesFromOffset(p);
    control_.setPitch(0, state.semitones);
    lblPitchPercent->setText(QString::number(state.semitones));
    btnPitch->move(p, btnPitch->y());
}

void Form1::volumeMoved(QPointF screenPos) {
    if (!state.sliderDragging) return;
    const int p = clampOffset(qRound(screenPos.y()) - state.dragAnchor, 0, kSliderMax);
    const int volume = volumeFromOffset(p);
    state.volume = static_cast<float>(volume);
    control_.setVolume(0, volume);
    lblVolume->setText(QString::number(volume));
    btnVolume->move(btnVolume->x(), p);
}

void Form1::panMoved(QPointF screenPos) {
    if (!state.sliderDragging) return;
    const int p = clampOffset(qRound(screenPos.x()) - state.dragAnchor, kPanMin, kPanMax);
    control_.setBalance(0, balanceFromOffset(p));
    btnPan->move(p, btnPan->y());
}

void Form1::resetSpeed() {
    control_.setTempo(0, 0.0f);
    state.tempo = 0;
    btnBPM->move(kSliderCentre, btnBPM->y());
}

void Form1::resetPitch() {
    lblPitchPercent->setText(QStringLiteral("0"));
    state.semitones = 0;
    control_.setPitch(0, 0);
    btnPitch->move(kSliderCentre, btnPitch->y());
}

void Form1::resetBalance() {
    control_.setBalance(0, 0);
    btnPan->move(kPanCentre, btnPan->y());
}

void Form1::placeVolumeKnob() {
    btnVolume->move(btnVolume->x(), twipsToPixels(volumeKnobTopTwips(state.volume)));
}

}  // namespace tarvio

// The speed, pitch, volume and pan knobs and their reset pictures.
#include <QLabel>

#include "button_looks.h"
#include "config_file.h"
#include "form1.h"
#include "knob_math.h"

namespace tarvio {

// The anchor is the pointer's coordinate minus the knob's, so the grab point stays under the
// pointer: pressing at x 450 on a knob at 100 gives 350, and a move to 460 puts the knob at 110,
// tempo (10 × 4) / 10 = 4.
void Form1::knobPressed(PictureButton *knob, int heldLook, QPointF screenPos) {
    if (heldLook) knob->setLook(heldLook);
    const bool vertical = knob == btnVolume;
    view.dragAnchor = vertical ? qRound(screenPos.y()) - knob->y() : qRound(screenPos.x()) - knob->x();
    view.sliderDragging = true;
}

// Clearing the flag makes the move handlers ignore any later movement.
void Form1::knobReleased(PictureButton *knob, int idleLook) {
    view.sliderDragging = false;
    if (idleLook) knob->setLook(idleLook);
}

// While a knob is dragged it stays where the pointer put it; the value shown follows.
void Form1::speedMoved(QPointF screenPos) {
    if (!view.sliderDragging) return;
    const int p = clampOffset(qRound(screenPos.x()) - view.dragAnchor, 0, kSliderMax);
    player_.setTempo(tempoFromOffset(p));
    btnBPM->move(p, btnBPM->y());
}

void Form1::pitchMoved(QPointF screenPos) {
    if (!view.sliderDragging) return;
    const int p = clampOffset(qRound(screenPos.x()) - view.dragAnchor, 0, kSliderMax);
    player_.setPitch(semitonesFromOffset(p));
    btnPitch->move(p, btnPitch->y());
}

void Form1::volumeMoved(QPointF screenPos) {
    if (!view.sliderDragging) return;
    const int p = clampOffset(qRound(screenPos.y()) - view.dragAnchor, 0, kSliderMax);
    player_.setVolume(volumeFromOffset(p));
    btnVolume->move(btnVolume->x(), p);
}

void Form1::panMoved(QPointF screenPos) {
    if (!view.sliderDragging) return;
    // The pan knob's range is 10 to 68 pixels, not 0 to 200.
    const int p = clampOffset(qRound(screenPos.x()) - view.dragAnchor, kPanMin, kPanMax);
    player_.setBalance(balanceFromOffset(p));
    btnPan->move(p, btnPan->y());
}

void Form1::resetBalance() {
    player_.setBalance(0);
    btnPan->move(kPanCentre, btnPan->y());
}

// Places the knob from the stored tempo: -40 gives 0 pixels, +40 gives 3000 twips, 200 pixels.
void Form1::showTempo(float tempo) { btnBPM->move(twipsToPixels(speedKnobTwips(tempo)), btnBPM->y()); }

void Form1::showPitch(int semitones) {
    lblPitchPercent->setText(QString::number(semitones));
    btnPitch->move(twipsToPixels(pitchKnobTwips(semitones)), btnPitch->y());
}

void Form1::showVolume(float volume) {
    lblVolume->setText(formatNumber(volume));
    // Volume 50 puts the top at (200 - 100) × 15 = 1500 twips, 100 pixels.
    btnVolume->move(btnVolume->x(), twipsToPixels(volumeKnobTopTwips(volume)));
}

}  // namespace tarvio

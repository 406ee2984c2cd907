// Play / Stop, Pause and the position bar as the window shows them.
#include <QLabel>

#include "button_looks.h"
#include "form1.h"
#include "knob_math.h"

namespace tarvio {

void Form1::StartPlay() { player_.StartPlay(); }

void Form1::playPressed() { btnPlay->setLook(state.playing ? kPlayPressedPlaying : kPlayPressedStopped); }

void Form1::pausePressed() {
    if (player_.canPause()) btnPause->setLook(kPausePressed);
}

void Form1::placePositionKnob(int32_t percent) {
    btnPos->move(twipsToPixels(positionKnobTwips(percent)), btnPos->y());
}

void Form1::positionPressed(QPointF screenPos) {
    const int offset = btnPos->x() - twipsToPixels(kPositionBaseTwips);
    view.dragAnchor = qRound(screenPos.x()) - offset;
    player_.followPosition(false);
    view.sliderDragging = true;
}

void Form1::positionMoved(QPointF screenPos) {
    if (!view.sliderDragging) return;
    const int offset = clampOffset(qRound(screenPos.x()) - view.dragAnchor, 0, kPositionMax);
    view.seekPercent = seekPercentFromOffset(offset);
    btnPos->move(offset + twipsToPixels(kPositionBaseTwips), btnPos->y());
    view.positionDragged = true;
}

void Form1::positionReleased() {
    view.sliderDragging = false;
    if (!view.positionDragged) {
        // A click without a move would seek to whatever the last drag chose: it seeks nowhere,
        // and the knob follows the song again.
        player_.followPosition(true);
        return;
    }
    player_.seekPercent(view.seekPercent);
    view.positionDragged = false;
}

}  // namespace tarvio

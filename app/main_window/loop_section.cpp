// The loop section's elements, the two toggles and the delay list as the window shows them.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "button_looks.h"
#include "form1.h"

namespace tarvio {

// Without a section nothing happens; otherwise the pressed look is set before the player is told
// to stop for loop play.
void Form1::loopPlayPressed() {
    if (!player_.hasSection()) return;
    btnLoopPlay->setLook(kLoopPressed);
    player_.stopForLoopPlay();
}

void Form1::showLoopPlay(bool ready) {
    // The look and the enabled state follow one flag, so an unavailable button also ignores
    // clicks.
    btnLoopPlay->setLook(ready ? kLoopReady : kLoopUnavailable);
    btnLoopPlay->setEnabled(ready);
}

void Form1::showSection(int32_t start, int32_t end) {
    lblStartPos->setText(QString::number(start));
    lblEndPos->setText(QString::number(end));
}

void Form1::SetContinuousPlay() { player_.toggleContinuousPlay(); }

void Form1::SetDelay() { player_.toggleDelay(); }

void Form1::delayLabelReleased(Qt::MouseButton button) {
    if (button != Qt::RightButton) return;
    // The delay in seconds minus one, rounded, picks the entry: 3000 ms gives index 2; an index
    // outside the list leaves the current entry as it is.
    const double index = std::nearbyint(static_cast<double>(state.delayMs) / 1000.0 - 1.0);
    if (index >= 0 && index < DelayList->count()) DelayList->setCurrentIndex(static_cast<int>(index));
    DelayList->show();
    DelayList->raise();
}

void Form1::delayChosen(int index) {
    // A negative index means no entry; the list then stays shown.
    if (index < 0) return;
    player_.setDelaySeconds(DelayList->itemText(index).toFloat());
    DelayList->hide();
}

}  // namespace tarvio

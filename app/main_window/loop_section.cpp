// Marking the loop section, Loop Play, Clear, the two toggles, the delay and what follows the end
// of a sound.
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QLabel>
#include <cmath>

#include "button_looks.h"
#include "form1.h"
#include "knob_math.h"
#include "message_box.h"

namespace tarvio {
namespace {
const QString kLoopStartCaption = QStringLiteral("Loop Start");
const QString kLoopEndCaption = QStringLiteral("Loop End");
}  // namespace

void Form1::markLoopPoint() {
    if (!state.playing) return;
    if (btnBPM->x() != kSliderCentre) {
        // Marks are song time; they are only taken at normal speed.
        showMessage(this, {QStringLiteral("Loop"), QStringLiteral("Reset speed before creating loop points"),
                           MessageIcon::Information, MessageButtons::Ok});
        return;
    }
    control_.setPositionUnit(kUnitMilliseconds);
    if (cmdPunchInOut->text() == kLoopStartCaption) {
        state.loopStart = control_.position(0);
        lblStartPos->setText(QString::number(state.loopStart));
        cmdPunchInOut->setText(kLoopEndCaption);
    } else {
        state.loopEnd = control_.position(0);
        lblEndPos->setText(QString::number(state.loopEnd));
        cmdPunchInOut->setText(kLoopStartCaption);
        btnLoopPlay->setEnabled(true);
        btnLoopPlay->setLook(kLoopReady);
    }
    control_.setPositionUnit(kUnitPercent);
}

void Form1::loopPlayPressed() {
    if (state.loopStart == 0) return;
    btnLoopPlay->setLook(kLoopPressed);
    control_.stop(0);
}

void Form1::loopPlayReleased() {
    if (state.loopStart == 0) return;
    endWait();  // the section starts now, not again when a pending wait runs out
    control_.loadForMixing(0, state.currentPath);
    control_.setVolume(0, static_cast<int32_t>(std::nearbyint(state.volume)));
    btnLoopPlay->setLook(kLoopReady);
    control_.setPositionUnit(kUnitMilliseconds);
    control_.playRange(0, state.loopStart, state.loopEnd);
    state.loopActive = true;
    rebuildTagLine();
    state.playingIndex = static_cast<int16_t>(selectedIndex());
    control_.setPositionUnit(kUnitPercent);
    btnPlay->setLook(kPlayPlaying);
}

void Form1::clearPressed() { cmdClear->setLook(kClearPressed); }

void Form1::clearReleased() {
    state.loopStart = 0;
    state.loopEnd = 0;
    lblStartPos->setText(QStringLiteral("0"));
    lblEndPos->setText(QStringLiteral("0"));
    btnLoopPlay->setLook(kLoopUnavailable);
    btnLoopPlay->setEnabled(false);
    control_.loopCleared(0, 1);
    cmdClear->setLook(kClearIdle);
    if (state.loopActive && waiting()) {
        // The section the pause waits to repeat is gone: loop play ends with it.
        endWait();
        state.loopActive = false;
    }
}

void Form1::endHalfMadeMark() { cmdPunchInOut->setText(kLoopStartCaption); }

void Form1::SetContinuousPlay() {
    state.continuousPlay = !state.continuousPlay;
    bntContinuousPlay->setLook(state.continuousPlay ? kToggleOn : kToggleOff);
}

void Form1::SetDelay() {
    state.delayOn = !state.delayOn;
    btnDelay->setLook(state.delayOn ? kToggleOn : kToggleOff);
}

void Form1::delayLabelReleased(Qt::MouseButton button) {
    if (button != Qt::RightButton) return;
    const double index = std::nearbyint(static_cast<double>(state.delayMs) / 1000.0 - 1.0);
    if (index >= 0 && index < DelayList->count()) DelayList->setCurrentIndex(static_cast<int>(index));
    DelayList->show();
    DelayList->raise();
}

void Form1::delayChosen(int index) {
    if (index < 0) return;
    state.delayMs = DelayList->itemText(index).toFloat() * 1000.0f;
    applyDelayInterval();
    DelayList->hide();
}

void Form1::playLoopSection() {
    control_.setPositionUnit(kUnitMilliseconds);
    control_.playRange(0, state.loopStart, state.loopEnd);
    control_.setPositionUnit(kUnitPercent);
}

void Form1::afterSoundFinished() {
    if (!state.continuousPlay) {
        state.loopActive = false;
        return;
    }
    if (state.loopActive) {
        if (state.loopStart == 0) {
            // The section was cleared while it played: a range of 0 to 0 would end at once and
            // repeat without end, so loop play ends here.
            state.loopActive = false;
            return;
        }
        if (state.delayOn)
            tmrDelay.start();
        else
            playLoopSection();
        return;
    }
    if (!selectNextEntry()) return;
    if (state.delayOn)
        tmrDelay.start();
    else
        StartPlay();
}

bool Form1::waiting() const { return tmrDelay.isActive() || state.waitHeld; }

// Ends the pause before a repeat or the next song without starting anything; a pause held by
// Pause releases Pause with it.
void Form1::endWait() {
    tmrDelay.stop();
    if (!state.waitHeld) return;
    state.waitHeld = false;
    state.paused = false;
    btnPause->setLook(kPauseIdle);
}

// Pause in the pause: holds it; Pause again starts what it waited for.
void Form1::holdOrResumeWait() {
    if (state.waitHeld) {
        endWait();
        delayTick();
        return;
    }
    tmrDelay.stop();
    state.waitHeld = true;
    state.paused = true;
    btnPause->setLook(kPauseEngaged);
}

// Play / Stop in the pause: nothing more follows, and a loop practice leaves the player stopped
// at the section's start.
void Form1::endPractice() {
    const bool looping = state.loopActive;
    endWait();
    state.loopActive = false;
    btnPlay->setLook(kPlayIdle);
    if (!looping || state.loopStart == 0) return;
    control_.setPositionUnit(kUnitMilliseconds);
    control_.seek(0, state.loopStart);
    control_.setPositionUnit(kUnitPercent);
}

void Form1::delayTick() {
    if (state.loopActive) {
        if (state.loopStart != 0) playLoopSection();
    } else {
        StartPlay();
    }
    tmrDelay.stop();
}

}  // namespace tarvio

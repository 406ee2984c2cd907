// Play / Stop, Pause, the control's playback events, the tag line and the position bar.
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <cmath>

#include "button_looks.h"
#include "form1.h"
#include "knob_math.h"
#include "texts.h"

namespace tarvio {

void Form1::StartPlay() {
    if (state.playing) {
        control_.stop(0);  // the stopped event that follows clears `playing`
        state.loopActive = false;
        btnPlay->setLook(kPlayIdle);
        state.paused = false;
        btnPause->setLook(kPauseIdle);
        return;
    }
    // With continuous play on, entries that cannot be loaded are passed over, each tried once.
    QStringList notPlayed;
    while (control_.loadForMixing(0, state.currentPath) < 0) {
        btnPlay->setLook(kPlayIdle);  // back from the pressed look
        notPlayed << QFileInfo(state.currentPath).fileName();
        lblID3->setText(withNotPlayed(QString(), notPlayed));
        if (!state.continuousPlay || !selectNextEntry()) return;
    }
    endWait();  // a start in the pause before a repeat or the next song takes its place
    state.loopActive = false;  // the whole song plays, not the loop section
    if (state.currentPath != state.lastStartedPath) CheckForParams();
    state.lastStartedPath = state.currentPath;
    control_.setVolume(0, static_cast<int32_t>(std::nearbyint(state.volume)));
    control_.play(0);
    btnPlay->setLook(kPlayPlaying);
    rebuildTagLine();
    if (!notPlayed.isEmpty()) lblID3->setText(withNotPlayed(lblID3->text(), notPlayed));
    state.playingIndex = static_cast<int16_t>(selectedIndex());
}

void Form1::playPressed() { btnPlay->setLook(state.playing ? kPlayPressedPlaying : kPlayPressedStopped); }

void Form1::playReleased() {
    if (waiting()) {
        endPractice();
        return;
    }
    if (PlayList1->count() == 0) {
        btnPlay->setLook(state.playing ? kPlayPlaying : kPlayIdle);
        return;
    }
    if (selectedIndex() < 0) PlayList1->setCurrentRow(0);
    StartPlay();
}

void Form1::pausePressed() {
    if (state.playing || waiting()) btnPause->setLook(kPausePressed);
}

void Form1::pauseReleased() {
    if (waiting()) {
        holdOrResumeWait();
        return;
    }
    if (!state.playing) return;
    if (state.paused) {
        control_.resume(0);
        state.paused = false;
        btnPause->setLook(kPauseIdle);
    } else {
        control_.pause(0);
        state.paused = true;
        btnPause->setLook(kPauseEngaged);
    }
}

void Form1::rebuildTagLine() { lblID3->setText(tagLine(state.tagTitle, state.tagAlbum, state.tagArtist)); }

void Form1::onPlaying(int16_t) {
    state.playing = true;
    btnPlay->setLook(kPlayPlaying);
    tmrPos.start();
}

void Form1::stopHandling() {
    if (selectedIndex() != state.playingIndex) {
        // Another entry was chosen while this one played: its settings apply now.
        rebuildTagLine();
        CheckForParams();
    }
    tmrPos.stop();
    state.playing = false;
    btnPlay->setLook(kPlayIdle);
    if (!state.positionDragged) btnPos->move(twipsToPixels(kPositionBaseTwips), btnPos->y());
}

void Form1::onStopped(int16_t) { stopHandling(); }

void Form1::onSoundFinished(int16_t) {
    stopHandling();
    afterSoundFinished();
}

void Form1::onLoaded(int16_t) {
    btnPlay->setEnabled(true);
    btnLoopPlay->setEnabled(true);
}

void Form1::onBpm(int16_t player, float bpm) {
    if (player == 0) LabelBPM->setText(bpmLabel(bpm));
}

void Form1::positionTick() {
    const int32_t percent = control_.positionPercent(0);
    if (percent < 0) return;  // no position to show
    btnPos->move(twipsToPixels(positionKnobTwips(percent)), btnPos->y());
}

void Form1::positionPressed(QPointF screenPos) {
    const int offset = btnPos->x() - twipsToPixels(kPositionBaseTwips);
    state.dragAnchor = qRound(screenPos.x()) - offset;
    tmrPos.stop();
    state.sliderDragging = true;
}

void Form1::positionMoved(QPointF screenPos) {
    if (!state.sliderDragging) return;
    const int offset = clampOffset(qRound(screenPos.x()) - state.dragAnchor, 0, kPositionMax);
    state.seekPercent = seekPercentFromOffset(offset);
    btnPos->move(offset + twipsToPixels(kPositionBaseTwips), btnPos->y());
    state.positionDragged = true;
}

void Form1::positionReleased() {
    state.sliderDragging = false;
    if (!state.positionDragged) {
        // A click without a move would seek to whatever the last drag chose: it seeks nowhere,
        // and the knob follows the song again.
        if (state.playing) tmrPos.start();
        return;
    }
    // The seek is made at normal speed so that percent and song time agree.
    control_.setPositionUnit(kUnitPercent);
    control_.setTempo(0, 0.0f);
    control_.seek(0, state.seekPercent);
    control_.setTempo(0, state.tempo);
    control_.setPositionUnit(kUnitSeconds);
    state.positionDragged = false;
}

}  // namespace tarvio

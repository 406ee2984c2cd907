// Play / Stop, Pause, seeking, the control's playback events and the tag line.
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "../main_window/texts.h"
#include "practice_player.h"

namespace tarvio {

void PracticePlayer::stopPlaying() {
    control_.stop(0);  // the stopped event that follows clears `playing`
    state_.loopActive = false;
    emit playShown(false);
    state_.paused = false;
    emit pauseShown(false);
}

void PracticePlayer::StartPlay() {
    if (state_.playing) {
        stopPlaying();
        return;
    }
    // With continuous play on, entries that cannot be loaded are passed over, each tried once.
    QStringList notPlayed;
    while (control_.loadForMixing(0, state_.currentPath) < 0) {
        emit playShown(false);  // back from the pressed look
        notPlayed << QFileInfo(state_.currentPath).fileName();
        emit tagLineChanged(withNotPlayed(QString(), notPlayed));
        if (!state_.continuousPlay || !selectNextEntry()) return;
    }
    endWait();  // a start in the pause before a repeat or the next song takes its place
    state_.loopActive = false;  // the whole song plays, not the loop section
    if (state_.currentPath != state_.lastStartedPath) CheckForParams();
    state_.lastStartedPath = state_.currentPath;
    control_.setVolume(0, static_cast<int32_t>(std::nearbyint(state_.volume)));
    control_.play(0);
    emit playShown(true);
    const QString line = tagLine(state_.tagTitle, state_.tagAlbum, state_.tagArtist);
    emit tagLineChanged(notPlayed.isEmpty() ? line : withNotPlayed(line, notPlayed));
    state_.playingIndex = static_cast<int16_t>(state_.selectedIndex);
}

void PracticePlayer::playOrStop() {
    if (waiting()) {
        endPractice();
        return;
    }
    if (control_.playListCount(0) == 0) {
        emit playShown(state_.playing);
        return;
    }
    if (state_.selectedIndex < 0) selectAndShow(0);
    StartPlay();
}

bool PracticePlayer::canPause() const { return state_.playing || waiting(); }

void PracticePlayer::pauseOrResume() {
    if (waiting()) {
        holdOrResumeWait();
        return;
    }
    if (!state_.playing) return;
    if (state_.paused) {
        control_.resume(0);
        if (!control_.playing(0)) return;  // the output is still gone: it stays paused
        state_.paused = false;
    } else {
        control_.pause(0);
        state_.paused = true;
    }
    emit pauseShown(state_.paused);
}

void PracticePlayer::rebuildTagLine() { emit tagLineChanged(tagLine(state_.tagTitle, state_.tagAlbum, state_.tagArtist)); }

void PracticePlayer::followPosition(bool follow) {
    if (!follow)
        tmrPos_.stop();
    else if (state_.playing)
        tmrPos_.start();
}

// The seek is made at normal speed so that caller time and song time agree.
void PracticePlayer::seekAtNormalSpeed(int32_t unit, int32_t position) {
    control_.setPositionUnit(unit);
    control_.setTempo(0, 0.0f);
    control_.seek(0, position);
    control_.setTempo(0, state_.tempo);
    control_.setPositionUnit(kUnitSeconds);
}

void PracticePlayer::seekPercent(int32_t percent) { seekAtNormalSpeed(kUnitPercent, percent); }

void PracticePlayer::seekSong(int32_t ms) {
    seekAtNormalSpeed(kUnitMilliseconds, std::max(ms, 0));
    emitTimes();
}

void PracticePlayer::emitTimes() {
    const SongTimes times = control_.songTimes(0);
    emit timesChanged(times.positionMs, times.durationMs);
}

void PracticePlayer::onPlaying(int16_t) {
    state_.playing = true;
    emit playShown(true);
    tmrPos_.start();
    tmrReadout_.start();
    emitTimes();
    emit playingRowChanged(state_.playingIndex);
}

void PracticePlayer::stopHandling() {
    if (state_.selectedIndex != state_.playingIndex) {
        // Another entry was chosen while this one played: its settings apply now.
        rebuildTagLine();
        CheckForParams();
    }
    tmrPos_.stop();
    tmrReadout_.stop();
    state_.playing = false;
    emit playShown(false);
    emit positionReset();
    emitTimes();
    emit playingRowChanged(-1);
}

void PracticePlayer::onStopped(int16_t) {
    stopHandling();
    if (!startAfterStop_) return;
    startAfterStop_ = false;
    StartPlay();
}

void PracticePlayer::onSoundFinished(int16_t) {
    stopHandling();
    afterSoundFinished();
}

void PracticePlayer::onLoaded(int16_t) {
    emit soundLoaded();
    fetchOverview();
}

// The overview of the sound just loaded; until the engine has made it, none is shown.
void PracticePlayer::fetchOverview() {
    std::vector<float> minMax(2 * kOverviewPoints);
    if (control_.overview(0, kOverviewPoints, minMax.data()) != 0) minMax.clear();
    emit overviewChanged(minMax);
}

void PracticePlayer::onOverviewReady(int16_t player) {
    if (player == 0) fetchOverview();
}

void PracticePlayer::onDevicesChanged() {
    // The output failed under the song (its sound server went away): the engine keeps the
    // place, and the transport shows it paused, so that Pause goes on once the output is back.
    if (!state_.playing || state_.paused || control_.playing(0)) return;
    state_.paused = true;
    emit pauseShown(true);
    emit notice(QStringLiteral("Tarvio"), QStringLiteral("The sound output was lost. Press Pause to go on once it is back."));
}

void PracticePlayer::onBpm(int16_t player, float bpm) {
    if (player != 0) return;
    state_.songBpm = bpm;
    emit bpmChanged(bpm);
}

}  // namespace tarvio

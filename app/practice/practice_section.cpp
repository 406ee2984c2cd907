// Marking the loop section, Loop Play, Clear, the delay and what follows the end of a sound.
#include <algorithm>
#include <cmath>

#include "practice_player.h"

namespace tarvio {

void PracticePlayer::markLoopPoint() {
    if (!state_.playing) return;
    if (state_.tempo != 0) {
        // Marks are song time; they are only taken at normal speed.
        emit notice(QStringLiteral("Loop"), QStringLiteral("Reset speed before creating loop points"));
        return;
    }
    control_.setPositionUnit(kUnitMilliseconds);
    if (!state_.markingEnd) {
        state_.loopStart = control_.position(0);
        state_.markingEnd = true;
    } else {
        state_.loopEnd = control_.position(0);
        state_.markingEnd = false;
        emit loopPlayShown(true);
    }
    emit sectionChanged(state_.loopStart, state_.loopEnd);
    emit markCaptionChanged(state_.markingEnd);
    control_.setPositionUnit(kUnitPercent);
}

void PracticePlayer::markStartHere() {
    const int32_t at = control_.songTimes(0).positionMs;
    if (state_.playing && at >= 0) setSection(at, state_.loopEnd);
}

void PracticePlayer::markEndHere() {
    const int32_t at = control_.songTimes(0).positionMs;
    if (state_.playing && at >= 0) setSection(state_.loopStart, at);
}

void PracticePlayer::setSection(int32_t start, int32_t end) {
    end = std::max(end, 0);
    // A start of 0 means "no section" where sections are stored: a section from the very start
    // of the song begins 1 ms in.
    start = std::max(start, end > 0 ? 1 : 0);
    if (start == state_.loopStart && end == state_.loopEnd) return;
    state_.loopStart = start;
    state_.loopEnd = end;
    emit sectionChanged(start, end);
    if (end > 0) emit loopPlayShown(true);
    if (state_.loopActive && state_.playing && !state_.paused) followSectionInEngine();
}

// The playing range becomes the new section: from where it plays when that lies inside, else
// from the section's start.
void PracticePlayer::followSectionInEngine() {
    const int32_t at = control_.songTimes(0).positionMs;
    const bool inside = at >= state_.loopStart && at < state_.loopEnd;
    if (repeatsSeamlessly() && control_.playRangeLooped(0, state_.loopStart, state_.loopEnd)) {
        if (inside) seekSong(at);
        control_.setPositionUnit(kUnitPercent);
        return;
    }
    control_.setPositionUnit(kUnitMilliseconds);
    control_.playRange(0, inside ? at : state_.loopStart, state_.loopEnd);
    control_.setPositionUnit(kUnitPercent);
}

void PracticePlayer::stopForLoopPlay() {
    if (hasSection()) control_.stop(0);
}

void PracticePlayer::loopPlay() {
    if (!hasSection()) return;
    endWait();  // the section starts now, not again when a pending wait runs out
    control_.loadForMixing(0, state_.currentPath);
    control_.setVolume(0, static_cast<int32_t>(std::nearbyint(state_.volume)));
    emit loopPlayShown(true);
    startPasses();
    control_.setPositionUnit(kUnitMilliseconds);
    if (!repeatsSeamlessly() || !control_.playRangeLooped(0, state_.loopStart, state_.loopEnd))
        control_.playRange(0, state_.loopStart, state_.loopEnd);
    state_.loopActive = true;
    rebuildTagLine();
    state_.playingIndex = static_cast<int16_t>(state_.selectedIndex);
    control_.setPositionUnit(kUnitPercent);
    emit playShown(true);
}

void PracticePlayer::clearSection() {
    state_.loopStart = 0;
    state_.loopEnd = 0;
    emit sectionChanged(0, 0);
    emit loopPlayShown(false);
    control_.loopCleared(0, 1);
    if (state_.loopActive && waiting()) {
        // The section the pause waits to repeat is gone: loop play ends with it.
        endWait();
        state_.loopActive = false;
    }
}

// With Delay off the engine repeats the section itself, without the gap of a new start; the
// end of each pass then comes as onPassEnded.
void PracticePlayer::playLoopSection() {
    if (repeatsSeamlessly() && control_.playRangeLooped(0, state_.loopStart, state_.loopEnd)) return;
    control_.setPositionUnit(kUnitMilliseconds);
    control_.playRange(0, state_.loopStart, state_.loopEnd);
    control_.setPositionUnit(kUnitPercent);
}

void PracticePlayer::afterSoundFinished() {
    if (!state_.continuousPlay) {
        state_.loopActive = false;
        return;
    }
    if (state_.loopActive) {
        if (!hasSection()) {
            // The section was cleared while it played: a range of 0 to 0 would end at once and
            // repeat without end, so loop play ends here.
            state_.loopActive = false;
            return;
        }
        if (!countPass()) {
            state_.loopActive = false;  // the passes asked for are played
            return;
        }
        if (state_.delayOn)
            startRepeatWait();
        else
            playLoopSection();
        return;
    }
    if (!selectNextEntry()) return;
    if (state_.delayOn)
        startWait();
    else
        StartPlay();
}

// A pass of the section played round by the engine: counted as a range's end is, while the next
// pass plays already. Where no repeat is to follow at once (the passes are played, the section
// was cleared, Delay or continuous play changed meanwhile) the sound stops here.
void PracticePlayer::onPassEnded(int16_t) {
    if (!state_.loopActive) return;
    const bool goesOn = state_.continuousPlay && hasSection() && countPass();
    if (goesOn && !state_.delayOn) return;
    control_.stop(0);
    if (goesOn) startRepeatWait();
    else state_.loopActive = false;
}

bool PracticePlayer::waiting() const { return tmrDelay_.isActive() || state_.waitHeld; }

// Ends the pause before a repeat or the next song without starting anything; a pause held by
// Pause releases Pause with it.
void PracticePlayer::endWait() {
    if (tmrDelay_.isActive()) control_.setStartGap(0, 0);  // what starts next starts at once
    tmrDelay_.stop();
    applyDelayInterval();
    endCountIn();
    if (!state_.waitHeld) return;
    state_.waitHeld = false;
    state_.paused = false;
    emit pauseShown(false);
}

// Pause in the pause: holds it; Pause again starts what it waited for.
void PracticePlayer::holdOrResumeWait() {
    if (state_.waitHeld) {
        endWait();
        delayTick();
        return;
    }
    control_.setStartGap(0, 0);  // Pause again starts the repeat at once
    tmrDelay_.stop();
    endCountIn();
    state_.waitHeld = true;
    state_.paused = true;
    emit pauseShown(true);
}

// Play / Stop in the pause: nothing more follows, and a loop practice leaves the player stopped
// at the section's start.
void PracticePlayer::endPractice() {
    const bool looping = state_.loopActive;
    endWait();
    state_.loopActive = false;
    emit playShown(false);
    if (!looping || !hasSection()) return;
    control_.setPositionUnit(kUnitMilliseconds);
    control_.seek(0, state_.loopStart);
    control_.setPositionUnit(kUnitPercent);
}

void PracticePlayer::delayTick() {
    countInClicks_ = 0;  // its clicks are over: the last came a beat ago
    tmrDelay_.stop();    // the wait is over: the start below keeps the gap it asked for
    if (state_.loopActive) {
        if (hasSection()) playLoopSection();
    } else {
        StartPlay();
    }
    applyDelayInterval();  // the wait was shortened by the output's delay
}

}  // namespace tarvio

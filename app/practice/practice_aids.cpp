// The aids of a loop practice: counting the passes, stopping after a number of them, and the
// speed trainer that starts slow and steps the speed up every few passes up to a target.
#include <algorithm>
#include <cmath>

#include "practice_player.h"

namespace tarvio {

void PracticePlayer::setAids(const PracticeAids &aids) {
    state_.aids = aids;
    state_.aids.repeatLimit = std::max(aids.repeatLimit, 0);
    state_.aids.trainerEvery = std::max(aids.trainerEvery, 1);
}

// Loop Play: the count starts again, and the trainer at its first speed.
void PracticePlayer::startPasses() {
    state_.passes = 0;
    emit passesChanged(0);
    if (state_.aids.trainerOn) setTempo(state_.aids.trainerStart);
}

// The end of a pass: counted; the trainer steps when its passes are played. False when no
// further pass is to follow.
bool PracticePlayer::countPass() {
    ++state_.passes;
    emit passesChanged(state_.passes);
    const PracticeAids &aids = state_.aids;
    if (aids.repeatLimit > 0 && state_.passes >= aids.repeatLimit) return false;
    if (aids.trainerOn && state_.passes % aids.trainerEvery == 0) {
        // Towards the target from either side, never past it.
        const float next = state_.tempo + (aids.trainerTarget >= state_.tempo ? aids.trainerStep : -aids.trainerStep);
        const float low = std::min(state_.tempo, aids.trainerTarget), high = std::max(state_.tempo, aids.trainerTarget);
        if (next != state_.tempo) setTempo(std::clamp(next, low, high));
    }
    return true;
}

// The wait before a repeat or the next song. The end is reported when it is heard, and a start
// is heard the output's delay after it is made: the wait is that much shorter, so the pause
// heard is the delay set. Where the engine can begin what follows at an exact time after the end
// (the next song too: its load keeps the gap), it is asked for a little earlier still and begins
// there to the frame.
void PracticePlayer::startWait() {
    applyDelayInterval();
    const int heardLater = static_cast<int>(std::lround(std::max(0.0, control_.outputDelayMs(0))));
    repeatInMs_ = std::max(0, tmrDelay_.interval() - heardLater);
    const bool exact = control_.setStartGap(0, tmrDelay_.interval());
    tmrDelay_.start(std::max(0, repeatInMs_ - (exact ? kRepeatEarlyMs : 0)));
}

// The wait before a repeat, with its count-in.
void PracticePlayer::startRepeatWait() {
    startWait();
    scheduleCountIn();
}

// The count-in's clicks at the song's beat as the next pass plays it (or the set tempo), the last
// a beat before the repeat; clicks that would come before the wait began are left out. They start
// with the wait, their lead silent, so that only the wait's own timer decides when they are heard.
void PracticePlayer::scheduleCountIn() {
    const PracticeAids &aids = state_.aids;
    const double bpm = aids.countInBpm > 0 ? aids.countInBpm : state_.songBpm * (1.0 + state_.tempo / 100.0);
    if (aids.countIn <= 0 || !(bpm > 0)) return;
    const double beatMs = 60000.0 / bpm;
    const int clicks = std::min(aids.countIn, static_cast<int>(repeatInMs_ / beatMs));
    if (clicks <= 0) return;
    countInClicks_ = clicks;
    control_.playCountIn(repeatInMs_ - clicks * beatMs, clicks, beatMs);
}

void PracticePlayer::endCountIn() {
    if (countInClicks_ > 0) control_.stopCountIn();  // it may still be heard
    countInClicks_ = 0;
}

}  // namespace tarvio

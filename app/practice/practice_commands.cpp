// The practice player's commands for the keyboard and the list: start or pause, play a row, stop,
// seek by a step, and step the speed and the pitch.
#include <algorithm>
#include <cmath>

#include "practice_player.h"

namespace tarvio {
namespace {
// The knobs' ranges.
constexpr float kMaxTempo = 40.0f;
constexpr int kMaxSemitones = 10;
}  // namespace

void PracticePlayer::togglePlay() {
    if (state_.playing || waiting())
        pauseOrResume();
    else
        playOrStop();
}

void PracticePlayer::playRow(int row) {
    if (row < 0 || row >= entryCount()) return;
    if (row != state_.selectedIndex) selectAndShow(row);
    if (state_.playing) {
        // The row starts once the playing sound has stopped, so that its stop is not taken
        // for the new sound's.
        startAfterStop_ = true;
        stopPlaying();
        return;
    }
    StartPlay();  // ends a wait before a repeat or the next song
}

void PracticePlayer::stop() {
    if (waiting())
        endPractice();
    else if (state_.playing)
        stopPlaying();
}

void PracticePlayer::seekBy(int32_t deltaMs) {
    const SongTimes times = control_.songTimes(0);
    if (times.positionMs < 0 || times.durationMs <= 0) return;  // no sound
    const int64_t target = std::clamp<int64_t>(int64_t{times.positionMs} + deltaMs, 0, times.durationMs - 1);
    seekAtNormalSpeed(kUnitMilliseconds, static_cast<int32_t>(target));
    emitTimes();
}

void PracticePlayer::stepTempo(float delta) {
    const float tenths = std::round((state_.tempo + delta) * 10.0f);
    setTempo(std::clamp(tenths / 10.0f, -kMaxTempo, kMaxTempo));
}

void PracticePlayer::stepPitch(int delta) {
    setPitch(static_cast<int16_t>(std::clamp(state_.semitones + delta, -kMaxSemitones, kMaxSemitones)));
}

void PracticePlayer::loopPlayNow() {
    stopForLoopPlay();
    loopPlay();
}

}  // namespace tarvio

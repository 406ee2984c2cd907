// The practice player's life (start-up, stored values, shutdown), its knobs and its toggles.
#include "practice_player.h"

#include <QDir>
#include <cmath>

#include "../main_window/config_file.h"

namespace tarvio {

// Sets up three timers and makes this object the control's event sink; the destructor clears it
// again, so no event reaches a destroyed player.
PracticePlayer::PracticePlayer(PlayerControl &control, QObject *parent) : QObject(parent), control_(control) {
    tmrPos_.setInterval(1000);
    connect(&tmrPos_, &QTimer::timeout, this, [this] {
        // Polled each second while tmrPos_ runs; a negative answer is skipped, so the last shown
        // position stays.
        const int32_t percent = control_.positionPercent(0);
        if (percent >= 0) emit positionChanged(percent);  // else no position to show
    });
    // A coarse timer fires up to 5 % early or late: a player counting in during the pause needs
    // the repeat on time.
    tmrDelay_.setTimerType(Qt::PreciseTimer);
    // delayTick runs when the wait started by startWait ends.
    connect(&tmrDelay_, &QTimer::timeout, this, &PracticePlayer::delayTick);
    tmrReadout_.setInterval(100);
    // The elapsed and total readout is refreshed every 100 ms while tmrReadout_ runs.
    connect(&tmrReadout_, &QTimer::timeout, this, &PracticePlayer::emitTimes);
    control_.setEvents(this);
}

PracticePlayer::~PracticePlayer() { control_.setEvents(nullptr); }

bool PracticePlayer::start(uint32_t window) {
    // These defaults are set before the output check, so they hold even when start fails.
    state_.continuousPlay = true;
    state_.delayMs = 5000;
    state_.tempo = 0;
    // Without an output the engine is not started and started_ stays false, so shutdown later does
    // nothing.
    if (control_.outputCount() <= 0) return false;
    control_.start(3, window);
    // The working directory at start-up becomes programDir, where own settings such as the last
    // folder are read and written.
    state_.programDir = QDir::currentPath();
    started_ = true;
    return true;
}

void PracticePlayer::applyConfig(const ConfigValues &values) {
    state_.volume = values.volume;
    state_.delayMs = values.delayMs;
    state_.delayOn = values.delayOn;
    emit delayChanged(state_.delayOn);
    applyDelayInterval();
    control_.setPositionUnit(kUnitSeconds);
    // The volume is rounded to the nearest whole value, so 49.6 gives 50.
    control_.setVolume(0, static_cast<int32_t>(std::nearbyint(state_.volume)));
    emit volumeChanged(state_.volume);
}

ConfigValues PracticePlayer::config() const {
    ConfigValues values;
    values.volume = state_.volume;
    values.delayOn = state_.delayOn;
    values.delayMs = state_.delayMs;
    return values;
}

void PracticePlayer::shutdown() {
    // Runs its work only once after a successful start; a second call finds started_ false.
    if (!started_) return;
    tmrPos_.stop();
    tmrDelay_.stop();
    tmrReadout_.stop();
    endCountIn();
    control_.stop(0);
    control_.shutdown();
    started_ = false;
}

void PracticePlayer::applyDelayInterval() {
    // An interval the timer cannot take leaves the previous one in force.
    const double ms = std::nearbyint(static_cast<double>(state_.delayMs));
    // A negative delay, such as -1 s giving -1000, or one beyond the int range keeps the previous
    // interval; 2.5 s gives 2500.
    if (ms >= 0 && ms <= 2147483647.0) tmrDelay_.setInterval(static_cast<int>(ms));
}

void PracticePlayer::setTempo(float percent) {
    state_.tempo = percent;
    control_.setTempo(0, percent);
    emit tempoChanged(percent);
}

void PracticePlayer::setPitch(int16_t semitones) {
    state_.semitones = semitones;
    control_.setPitch(0, semitones);
    emit pitchChanged(semitones);
}

void PracticePlayer::setVolume(int volume) {
    state_.volume = static_cast<float>(volume);
    control_.setVolume(0, volume);
    emit volumeChanged(state_.volume);
}

void PracticePlayer::setBalance(int16_t balance) { control_.setBalance(0, balance); }

void PracticePlayer::toggleContinuousPlay() {
    state_.continuousPlay = !state_.continuousPlay;
    emit continuousPlayChanged(state_.continuousPlay);
}

void PracticePlayer::toggleDelay() {
    state_.delayOn = !state_.delayOn;
    emit delayChanged(state_.delayOn);
}

void PracticePlayer::setDelaySeconds(float seconds) {
    // Seconds become ms here (2.5 gives 2500); the timer takes the new value at once through
    // applyDelayInterval.
    state_.delayMs = seconds * 1000.0f;
    applyDelayInterval();
}

}  // namespace tarvio

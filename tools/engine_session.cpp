/*
 * Starts the engine for one command and hands its events, raised on engine threads, to watch
 * objects that the command thread reads or waits on. The constructor may set an environment
 * variable for the run. It then publishes the session in a process-wide atomic pointer, registers
 * a static callback that finds the session through that pointer, and initialises the engine. The
 * destructor undoes these steps in reverse. Each watch is armed with watch(player), which clears
 * its state under its mutex, fed by onEvent, which filters by event kind and player number, and
 * read through wait, which polls so an interrupt flag can end the wait; LevelWatch uses atomics
 * and has no wait.
 */
#include "engine_session.h"

#include <stdlib.h>

#include <cstdlib>

#include "dj_api.h"

namespace velmor::vlm {

namespace {

// The session the events callback reports to (the callback carries no user pointer).
std::atomic<EngineSession *> currentSession{nullptr};

// Waits until `done` (guarded by `mutex`) is set (true) or `interrupted` turns true (false),
// checking the flag every `poll`: a signal handler can set it but cannot wake `changed`.
bool waitUnlessInterrupted(std::mutex &mutex, std::condition_variable &changed, const bool &done,
                           const std::atomic<bool> &interrupted, std::chrono::milliseconds poll) {
    std::unique_lock lock(mutex);
    while (!done) {
        if (interrupted.load(std::memory_order_relaxed)) return false;
        changed.wait_for(lock, poll);
    }
    return true;
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string &value) : name_(std::move(name)) {
    // The old value is copied before setenv runs, because setenv may overwrite the string that
    // getenv returned.
    if (const char *old = std::getenv(name_.c_str())) saved_ = old;
    setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
    // A variable that was unset before is removed again, not left set to an empty string.
    if (saved_)
        setenv(name_.c_str(), saved_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

void SoundEndWatch::watch(int16_t player) {
    std::lock_guard lock(mutex_);
    // Call this before starting the sound: clearing finished_ drops a finish from an earlier run,
    // and an event that arrives between here and wait still counts because the wait checks the
    // flag before blocking.
    player_ = player;
    finished_ = false;
}

void SoundEndWatch::onEvent(int16_t number, int32_t event) {
    if (event != DJ_EVENT_SOUND_FINISHED) return;
    {
        std::lock_guard lock(mutex_);
        // Finish events of any other player are dropped.
        if (number != player_) return;
        finished_ = true;
    }
    // The notify comes after the lock is released, so the woken waiter can take the mutex at once.
    ended_.notify_all();
}

bool SoundEndWatch::wait(const std::atomic<bool> &interrupted, std::chrono::milliseconds poll) {
    return waitUnlessInterrupted(mutex_, ended_, finished_, interrupted, poll);
}

void NetLoadWatch::watch(int16_t player) {
    std::lock_guard lock(mutex_);
    player_ = player;
    finished_ = false;
    // Resetting the result keeps an earlier load's code from being reported for this one.
    result_ = 0;
}

void NetLoadWatch::onEvent(int16_t number, int32_t event, int32_t data) {
    if (event != DJ_EVENT_LOADER_DONE) return;
    {
        std::lock_guard lock(mutex_);
        if (number != player_) return;
        finished_ = true;
        result_ = data;
    }
    done_.notify_all();
}

bool NetLoadWatch::wait(const std::atomic<bool> &interrupted, std::chrono::milliseconds poll) {
    return waitUnlessInterrupted(mutex_, done_, finished_, interrupted, poll);
}

int32_t NetLoadWatch::result() {
    std::lock_guard lock(mutex_);
    return result_;
}

void LevelWatch::onEvent(int16_t number, int32_t event, int32_t data) {
    // There is no lock here, since each field is a single atomic.
    if (event != DJ_EVENT_LEVELS || number != recorder_.load()) return;
    level_.store(data);
    count_.fetch_add(1);
}

void PlayerEventWatch::watch(int16_t player) {
    std::lock_guard lock(mutex_);
    player_ = player;
    data_.reset();
}

void PlayerEventWatch::onEvent(int16_t number, int32_t event, int32_t data) {
    if (event != event_) return;
    std::lock_guard lock(mutex_);
    if (number != player_) return;
    data_ = data;
    arrived_.notify_all();
}

std::optional<int32_t> PlayerEventWatch::wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wakeups and an event that came before the wait; on timeout
    // data_ is still empty, so the result is nullopt.
    arrived_.wait_for(lock, timeout, [this] { return data_.has_value(); });
    return data_;
}

// If the data and the interrupt are both present, the data is still returned.
std::optional<int32_t> PlayerEventWatch::wait(const std::atomic<bool> &interrupted, std::chrono::milliseconds poll) {
    std::unique_lock lock(mutex_);
    while (!data_ && !interrupted.load()) arrived_.wait_for(lock, poll);
    return data_;
}

EngineSession::EngineSession(std::optional<std::string> virtualOutputs) {
    if (virtualOutputs) outputs_.emplace("VELMOR_VIRTUAL_OUTPUTS", *virtualOutputs);
    // The pointer is published before the callback is registered and before djInit, so events
    // raised during start-up find the session.
    currentSession.store(this);
    djSetEventsCallback(&EngineSession::eventsCallback);
    // Any return other than 1 counts as not started; the callback stays registered, and the
    // destructor still calls djExit.
    started_ = djInit(1) == 1;
}

EngineSession::~EngineSession() {
    djExit();  // ends the engine's threads, so no event arrives after this
    // outputs_ is declared first, so it is destroyed last, and the environment variable is
    // restored only after the engine has exited.
    djSetEventsCallback(nullptr);
    currentSession.store(nullptr);
}

void EngineSession::eventsCallback(int16_t number, int32_t event, int32_t data) {
    if (EngineSession *session = currentSession.load()) {
        session->soundEnd_.onEvent(number, event);
        session->netLoad_.onEvent(number, event, data);
        session->levels_.onEvent(number, event, data);
        session->bpm_.onEvent(number, event, data);
        session->exported_.onEvent(number, event, data);
    }
}

}  // namespace velmor::vlm

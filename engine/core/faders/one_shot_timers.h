// One-shot timers standing in for the multimedia timers: an armed timer runs its action once,
// after its delay, on the timers' own thread, unless it is killed first.
//
// Thread contract: arm and kill may be called from any thread, also from inside an action; an
// action runs with no lock of this class held, one at a time. stop() (shutdown) drops every
// armed timer, waits for a running action and refuses later arms (a notification that comes in
// during shutdown arms nothing) until resume(); stop() must not be called from inside an action.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace velmor::engine {

class OneShotTimers {
public:
    OneShotTimers() = default;
    OneShotTimers(const OneShotTimers &) = delete;
    OneShotTimers &operator=(const OneShotTimers &) = delete;
    ~OneShotTimers() { stop(); }

    // The timer's id, or 0 while stopped.
    uint32_t arm(std::chrono::milliseconds delay, std::function<void()> action);
    // True when the timer was still armed (its action will not run).
    bool kill(uint32_t id);
    void stop();
    // Takes arms again after stop() (the thread starts on the next arm).
    void resume();

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        Clock::time_point due;
        std::function<void()> action;
    };

    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<uint32_t, Timer> timers_;
    uint32_t nextId_ = 1;
    bool stopping_ = false;
    bool refusing_ = false;
    std::thread thread_;
};

// The timers of the faders (fade-in and fade-out starts, automatic mixes).
OneShotTimers &fadeTimers();

}  // namespace velmor::engine

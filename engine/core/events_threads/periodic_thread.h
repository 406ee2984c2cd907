// A thread that runs one round of work, waits a period, and repeats until stopped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velmor::engine {

// Thread contract: start() and stop() are called by one controlling thread at a time (the
// engine's start-up, shutdown and djAddPlayer paths). stop() returns after the last round has
// ended; it must not be called from inside a round.
class PeriodicThread {
public:
    PeriodicThread() = default;
    PeriodicThread(const PeriodicThread &) = delete;
    PeriodicThread &operator=(const PeriodicThread &) = delete;
    ~PeriodicThread() { stop(); }

    // Starts the thread unless it runs; `round` runs first at once, then after every period.
    void start(std::chrono::milliseconds period, std::function<void()> round);
    void stop();
    bool running() const;
    // Runs the next round at once (after the running one, if any). Any thread; never waits
    // for a round.
    void wake();

private:
    void run(std::chrono::milliseconds period, const std::function<void()> &round);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
    bool wakeRequested_ = false;
    std::thread thread_;
};

}  // namespace velmor::engine

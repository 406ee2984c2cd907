/*
 * Runs a callback in rounds on one worker thread. A mutex guards the stop and wake flags and the
 * thread object, and a condition variable ends the wait between rounds early.
 */
#include "periodic_thread.h"

namespace velmor::engine {

void PeriodicThread::start(std::chrono::milliseconds period, std::function<void()> round) {
    std::lock_guard lock(mutex_);
    // A second start while the thread runs is ignored, and the new round callback is dropped.
    if (thread_.joinable()) return;
    stopRequested_ = false;
    thread_ = std::thread([this, period, round = std::move(round)] { run(period, round); });
}

void PeriodicThread::stop() {
    std::thread finishing;
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
        // The thread is moved out under the lock and joined without it, because run() takes the
        // same mutex.
        finishing = std::move(thread_);
    }
    wake_.notify_all();
    if (finishing.joinable()) finishing.join();
}

void PeriodicThread::wake() {
    {
        std::lock_guard lock(mutex_);
        wakeRequested_ = true;
    }
    wake_.notify_all();
}

bool PeriodicThread::running() const {
    std::lock_guard lock(mutex_);
    return thread_.joinable();
}

void PeriodicThread::run(std::chrono::milliseconds period, const std::function<void()> &round) {
    std::unique_lock lock(mutex_);
    while (!stopRequested_) {
        lock.unlock();
        round();
        lock.lock();
        // A wake asked for during a round makes this wait return at once, so the next round starts
        // straight away.
        wake_.wait_for(lock, period, [this] { return stopRequested_ || wakeRequested_; });
        wakeRequested_ = false;
    }
}

}  // namespace velmor::engine

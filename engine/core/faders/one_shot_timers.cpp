/*
 * Runs one-shot actions on a single worker thread that arm starts when none is running. Armed
 * timers sit in an id-keyed map. The worker waits on the condition variable for the earliest due
 * time or a new arm, then removes the due timer and runs its action with the mutex released. stop
 * joins the worker and sets refusing_, which only resume clears.
 */
#include "one_shot_timers.h"

#include <algorithm>
#include <utility>

namespace velmor::engine {

uint32_t OneShotTimers::arm(std::chrono::milliseconds delay, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    if (refusing_) return 0;
    const uint32_t id = nextId_++;
    // Ids skip 0 when they wrap, so 0 stays the value of a refused arm.
    if (nextId_ == 0) nextId_ = 1;
    timers_[id] = Timer{Clock::now() + delay, std::move(action)};
    if (!thread_.joinable()) {
        // Cleared so a worker restarted after stop runs its loop.
        stopping_ = false;
        thread_ = std::thread([this] { run(); });
    }
    // Wakes the worker, which may be waiting for a later due time than the new timer's.
    wake_.notify_one();
    return id;
}

bool OneShotTimers::kill(uint32_t id) {
    std::lock_guard lock(mutex_);
    return timers_.erase(id) != 0;
}

void OneShotTimers::stop() {
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        refusing_ = true;
        timers_.clear();
        // Moved out under the lock and joined outside it, since the worker needs the mutex to see
        // stopping_ and exit.
        thread = std::move(thread_);
    }
    wake_.notify_one();
    if (thread.joinable()) thread.join();
}

void OneShotTimers::resume() {
    std::lock_guard lock(mutex_);
    refusing_ = false;
}

void OneShotTimers::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (timers_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto next = std::min_element(timers_.begin(), timers_.end(),
                                           [](const auto &a, const auto &b) { return a.second.due < b.second.due; });
        if (next->second.due > Clock::now()) {
            wake_.wait_until(lock, next->second.due);
            continue;
        }
        // Taken out of the map before unlocking, so a kill during the action returns false and the
        // action runs only once.
        std::function<void()> action = std::move(next->second.action);
        timers_.erase(next);
        lock.unlock();
        try {
            action();
        } catch (...) {
            // an action that fails ends alone; the timers go on
        }
        lock.lock();
    }
}

OneShotTimers &fadeTimers() {
    static OneShotTimers timers;
    return timers;
}

}  // namespace velmor::engine

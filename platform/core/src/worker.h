// A background thread that runs `step` every `period` until stopped, or sooner when woken.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velmor::platform {

class Worker {
public:
    Worker(std::chrono::milliseconds period, std::function<void()> step)
        : period_(period), step_(std::move(step)), thread_([this] { loop(); }) {}
    ~Worker() { stop(); }
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    void wake() {
        std::lock_guard lock(mutex_);
        woken_ = true;
        changed_.notify_one();
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            if (quit_) return;
            quit_ = true;
            changed_.notify_one();
        }
        if (thread_.joinable()) thread_.join();
    }

private:
    void loop() {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            lock.unlock();
            step_();
            lock.lock();
            changed_.wait_for(lock, period_, [this] { return woken_ || quit_; });
            woken_ = false;
        }
    }

    const std::chrono::milliseconds period_;
    const std::function<void()> step_;
    std::mutex mutex_;  // guards woken_ and quit_
    std::condition_variable changed_;
    bool woken_ = false;
    bool quit_ = false;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace velmor::platform

// A background thread that runs `step` every `period` until stopped, or sooner when woken
// (after `prepare`, once, on the thread itself).
#pragma once

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velmor::platform {

class Worker {
public:
    Worker(std::chrono::milliseconds period, std::function<void()> step, std::function<void()> prepare = {})
        : period_(period), step_(std::move(step)), prepare_(std::move(prepare)), thread_([this] { loop(); }) {}
    ~Worker() { stop(); }
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    bool onThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    void wake() {
        std::lock_guard lock(mutex_);
        woken_ = true;
        changed_.notify_one();
    }
    // Returns once the round running now (if any) has finished, so that nothing the worker
    // picked up before this call is still in its hands. Returns at once on the worker's own
    // thread, which is never inside another round.
    void finishRound() {
        if (std::this_thread::get_id() == thread_.get_id()) return;
        std::unique_lock lock(mutex_);
        if (!inRound_) return;
        const uint64_t round = rounds_;
        roundDone_.wait(lock, [&] { return rounds_ != round || quit_; });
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
        if (prepare_) prepare_();
        std::unique_lock lock(mutex_);
        while (!quit_) {
            inRound_ = true;
            lock.unlock();
            step_();
            lock.lock();
            inRound_ = false;
            ++rounds_;
            roundDone_.notify_all();
            changed_.wait_for(lock, period_, [this] { return woken_ || quit_; });
            woken_ = false;
        }
    }

    const std::chrono::milliseconds period_;
    const std::function<void()> step_;
    const std::function<void()> prepare_;
    std::mutex mutex_;  // guards woken_, quit_, inRound_ and rounds_
    std::condition_variable changed_;
    std::condition_variable roundDone_;
    bool woken_ = false;
    bool quit_ = false;
    bool inRound_ = false;
    uint64_t rounds_ = 0;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace velmor::platform

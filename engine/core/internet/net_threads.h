// The threads of the internet area (loaders and stream-status watchers), each with the player
// it works for. A thread may start its successor for the same player (a failed play-list load
// goes on with the next item), so a finished thread is joined later, by whoever starts the next
// one or ends the player's threads; nothing here joins the calling thread.
//
// Thread contract: any thread; the list has its own lock, never held while a thread is joined
// or a body runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velmor::engine {

class NetThreads {
public:
    NetThreads() = default;
    NetThreads(const NetThreads &) = delete;
    NetThreads &operator=(const NetThreads &) = delete;
    // At process exit without djExit: finished threads are joined, running ones left to end
    // with the process (a joinable thread must not be destroyed).
    ~NetThreads();

    // Runs `body` on a new thread for `player`. Joins the threads that have finished on the way,
    // so it may be called with a player's lock held (a finished thread needs no lock to end).
    void start(int16_t player, std::function<void()> body);

    // Joins every thread of `player` but the caller's own, calling `nudge` every few
    // milliseconds while one still runs (a connection that began after the first cancel is
    // cancelled again). Call without any engine lock: a thread may need one to end.
    void join(int16_t player, const std::function<void()> &nudge);

private:
    struct Entry {
        int16_t player;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Entry> takeThreadsOf(int16_t player);

    std::mutex mutex_;  // guards entries_
    std::vector<Entry> entries_;
};

NetThreads &netThreads();

}  // namespace velmor::engine

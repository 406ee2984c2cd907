/*
 * Keeps the internet area's threads in a mutex-guarded list, each entry carrying a shared done
 * flag that its body sets as its last act. start removes finished threads while adding the new
 * one, and joins them after releasing the list lock. join takes one player's threads out of the
 * list in rounds, nudging and polling each until it is done before joining it. The calling thread
 * is never taken out of the list, because a thread cannot join itself.
 */
#include "net_threads.h"

#include <chrono>

namespace velmor::engine {

namespace {
constexpr auto kNudgePeriod = std::chrono::milliseconds(10);
}  // namespace

NetThreads &netThreads() {
    static NetThreads instance;
    return instance;
}

NetThreads::~NetThreads() {
    for (Entry &entry : entries_) {
        // Only threads that have set done are joined at destruction.
        if (entry.done->load()) entry.thread.join();
        else entry.thread.detach();
    }
}

void NetThreads::start(int16_t player, std::function<void()> body) {
    std::vector<Entry> finished;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](Entry &entry) {
            // The caller's own entry stays in the list even if already marked done, so a thread
            // starting its successor never joins itself.
            if (!entry.done->load() || entry.thread.get_id() == std::this_thread::get_id()) return false;
            finished.push_back(std::move(entry));
            return true;
        });
        auto done = std::make_shared<std::atomic<bool>>(false);
        entries_.push_back({player, std::thread([body = std::move(body), done] {
                                body();
                                done->store(true);  // last: what remains of the thread takes no lock
                            }),
                            done});
    }
    // These bodies have already returned, so joining outside the list lock finishes quickly.
    for (Entry &entry : finished) entry.thread.join();
}

std::vector<NetThreads::Entry> NetThreads::takeThreadsOf(int16_t player) {
    std::vector<Entry> taken;
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](Entry &entry) {
        if (entry.player != player || entry.thread.get_id() == std::this_thread::get_id()) return false;
        taken.push_back(std::move(entry));
        return true;
    });
    return taken;
}

void NetThreads::join(int16_t player, const std::function<void()> &nudge) {
    // A thread being joined may still start a successor: take turns until none is left.
    for (std::vector<Entry> taken = takeThreadsOf(player); !taken.empty(); taken = takeThreadsOf(player)) {
        for (Entry &entry : taken) {
            while (!entry.done->load()) {
                // The nudge runs every 10 ms until the thread reports done.
                nudge();
                std::this_thread::sleep_for(kNudgePeriod);
            }
            entry.thread.join();
        }
    }
}

}  // namespace velmor::engine

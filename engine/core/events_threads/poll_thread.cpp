/*
 * Keeps one process-wide periodic thread that calls runPollRound every 15 ms. Start and stop are
 * serialized by a mutex, while the running check and wake go straight to the thread object.
 */
#include "poll_thread.h"

#include <chrono>
#include <mutex>

#include "periodic_thread.h"
#include "poll_round.h"

namespace velmor::engine {

namespace {

constexpr std::chrono::milliseconds kPollPeriod{15};

struct PollThreadState {
    std::mutex control;  // start and stop come from different callers' threads
    PeriodicThread thread;
};

// The state is a function-local static, so it is built on first use; C++ makes that first
// construction thread-safe.
PollThreadState &pollThread() {
    static PollThreadState state;
    return state;
}

}  // namespace

void ensurePollThreadRunning() {
    std::lock_guard lock(pollThread().control);
    pollThread().thread.start(kPollPeriod, [] { runPollRound(); });
}

void stopPollThread() {
    std::lock_guard lock(pollThread().control);
    pollThread().thread.stop();
}

bool pollThreadRunning() { return pollThread().thread.running(); }

void wakePollThread() { pollThread().thread.wake(); }

}  // namespace velmor::engine

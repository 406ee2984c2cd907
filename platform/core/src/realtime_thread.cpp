#include "realtime_thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace velmor::platform {

namespace {

// Low real-time priorities: above every normal thread, below the kernel's own and a sound
// server's (which usually runs at 5 to 20 through its own means).
int fifoPriority(ThreadRole role) { return role == ThreadRole::Output ? 4 : 2; }
int niceValue(ThreadRole role) { return role == ThreadRole::Output ? -11 : -10; }

// The threads an output thread starts (a sound server plug-in's own) keep its priority; those a
// decoder starts (a library's worker pool) do not.
int fifoPolicy(ThreadRole role) { return role == ThreadRole::Output ? SCHED_FIFO : SCHED_FIFO | SCHED_RESET_ON_FORK; }

}  // namespace

bool raiseThreadPriority(ThreadRole role) {
    sched_param param{};
    param.sched_priority = fifoPriority(role);
    if (pthread_setschedparam(pthread_self(), fifoPolicy(role), &param) == 0) return true;
    // Per thread on Linux: the thread id stands for the thread alone. Without the right to go
    // below zero, at least the step the limit allows.
    const id_t self = static_cast<id_t>(gettid());
    for (int value = niceValue(role); value < 0; value += 5)
        if (setpriority(PRIO_PROCESS, self, value) == 0) break;
    return false;
}

}  // namespace velmor::platform

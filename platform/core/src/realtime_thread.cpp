#include "realtime_thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "realtime_kit.h"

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
    const pid_t self = gettid();
    // Without the right, the desktop's broker may grant it. Only the output thread asks for
    // real-time there: the broker's terms kill a process whose real-time thread computes for
    // 200 ms without blocking, which a decoder filling deep buffers on a slow machine could do;
    // an output thread blocks on its device every period.
    if (role == ThreadRole::Output && askRealtimeKitForFifo(self, fifoPriority(role))) return true;
    // Per thread on Linux: the thread id stands for the thread alone. Without the right to go
    // below zero, the broker's nice value, or at least the step the limit allows.
    const id_t id = static_cast<id_t>(self);
    if (setpriority(PRIO_PROCESS, id, niceValue(role)) == 0) return false;
    if (askRealtimeKitForNice(self, niceValue(role))) return false;
    for (int value = niceValue(role) + 5; value < 0; value += 5)
        if (setpriority(PRIO_PROCESS, id, value) == 0) break;
    return false;
}

}  // namespace velmor::platform

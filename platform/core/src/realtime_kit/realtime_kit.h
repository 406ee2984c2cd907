// Client of the desktop's real-time broker (RealtimeKit on the system bus), which raises a
// thread's scheduling on behalf of a program that may not raise it itself.
#pragma once

#include <sys/types.h>

namespace velmor::platform {

// Asks the broker to run thread `tid` of this process under SCHED_FIFO at `priority` (lowered to
// the broker's maximum). The broker insists on a bounded real-time CPU budget, so the process's
// RLIMIT_RTTIME is set to the broker's limit first when it has none. False when there is no
// broker, it refuses, or it does not answer within half a second.
bool askRealtimeKitForFifo(pid_t tid, int priority);

// Asks the broker for a nice value of `nice` (raised to the broker's minimum) for thread `tid`.
bool askRealtimeKitForNice(pid_t tid, int nice);

}  // namespace velmor::platform

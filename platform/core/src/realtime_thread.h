// Raised scheduling for the threads that keep sound flowing.
#pragma once

namespace velmor::platform {

enum class ThreadRole {
    Output,   // renders and writes a device's blocks
    Decoder,  // fills the channels' rings ahead of the outputs
};

// Gives the calling thread a real-time priority (SCHED_FIFO, the output above the decoder)
// where the system allows it, otherwise the best nice value it allows; quietly keeps the
// normal priority when neither is allowed. Returns whether it runs real-time.
bool raiseThreadPriority(ThreadRole role);

}  // namespace velmor::platform

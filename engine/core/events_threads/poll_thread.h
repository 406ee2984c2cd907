// The engine poll thread: every 15 ms it watches every player and recorder (the round itself is
// in poll_round.h). Started by the first djAddPlayer or djAddRecorder, ended only by djExit.
#pragma once

namespace velmor::engine {

// Starts the poll thread unless it runs. Any thread; call without a player lock held.
void ensurePollThreadRunning();

// Ends the poll thread and waits for its last round (djExit).
void stopPollThread();

bool pollThreadRunning();

// Runs a round at once: a platform notification has posted something for a player
// (notification_post.h). Any thread, any lock held; never waits for the round.
void wakePollThread();

}  // namespace velmor::engine

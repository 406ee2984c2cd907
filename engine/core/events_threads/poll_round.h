// One round of the engine poll thread (runs every 15 ms on the poll thread, and at once when a
// platform notification posts an end or a loop pass heard).
#pragma once

namespace velmor::engine {

// Watches every player and recorder once: what notifications posted (ends and passes heard),
// end of sound, end of play range, position bookkeeping, sample feed, mix-point and trigger
// checks, recorder levels.
// Runs on the poll thread only; takes player locks briefly and raises events without them.
// A player whose lock is busy (a caller's load, fade or move) is left for the next round.
void runPollRound();

}  // namespace velmor::engine

#include "poll_round.h"

namespace velmor::engine {

// PLAYBACK WORK GOES HERE: the round is filled in with playback control; until then it does
// nothing.
void runPollRound() {}

}  // namespace velmor::engine

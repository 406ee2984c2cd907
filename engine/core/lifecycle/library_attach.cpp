// What runs when the engine library is loaded into a process, before any dj call.
#include "player_steps.h"

namespace velmor::engine {

namespace {

// The sound-card mixers are listed at load time, so their numbers are known before djInit.
// Nothing here may make loading the library fail.
__attribute__((constructor)) void attachEngineLibrary() noexcept {
    try {
        playerSteps().enumerateMixersOnLoad();
    } catch (...) {
    }
}

}  // namespace

}  // namespace velmor::engine

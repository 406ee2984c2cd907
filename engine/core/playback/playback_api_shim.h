// The common shape of the playback, position, tempo and volume exports: look the player up
// (selecting its output device), run the operation under the player's lock, raise the events
// it collected once the lock is released, and keep exceptions inside.
#pragma once

#include <mutex>
#include <source_location>

#include "api_guard.h"
#include "events.h"
#include "player.h"

namespace velmor::engine {

// `operation(CPlayer &, PlayerLock &, DeferredEvents &)` runs under the lock (which it may
// release while it waits); `unknownPlayer` is the result for an unknown player and `failure` the
// result when something throws.
template <typename Result, typename Operation>
Result withPlayerLock(int16_t number, Result unknownPlayer, Result failure, Operation &&operation,
                      const std::source_location &where = std::source_location::current()) noexcept {
    return guarded<Result>(failure, [&]() -> Result {
        CPlayer *player = lookupPlayer(number);
        if (!player) return unknownPlayer;
        DeferredEvents events;  // destroyed after the lock below: raised without it
        PlayerLock lock(player->mutex);
        return operation(*player, lock, events);
    }, where);
}

// The same for `operation(CPlayer &, DeferredEvents &)`, which keeps the lock throughout.
template <typename Result, typename Operation>
Result withLockedPlayer(int16_t number, Result unknownPlayer, Result failure, Operation &&operation,
                        const std::source_location &where = std::source_location::current()) noexcept {
    return withPlayerLock<Result>(
        number, unknownPlayer, failure,
        [&](CPlayer &player, PlayerLock &, DeferredEvents &events) -> Result { return operation(player, events); }, where);
}

}  // namespace velmor::engine

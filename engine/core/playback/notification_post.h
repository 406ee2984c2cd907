// What the platform's notifications bring to a player, handed to the poll thread.
//
// A notification runs on the platform's notification thread. It never takes a player's lock nor
// raises the events that follow from it: a caller may hold the lock while it frees a channel,
// and freeing a channel waits for the notification thread to finish its round; an events
// callback may wait for a thread that does the same. So a notification posts what it brings in
// the player (an atomic field) and wakes the poll thread, whose round handles it under the lock
// as its own findings, raises the events without it and goes on with the play list; a player
// whose lock is busy is handled by a later round.
#pragma once

#include <cstdint>

namespace velmor::engine {

// A notification's user value carries the player's number.
inline void *notificationUser(int16_t number) { return reinterpret_cast<void *>(static_cast<intptr_t>(number)); }
inline int16_t playerOfNotification(void *user) { return static_cast<int16_t>(reinterpret_cast<intptr_t>(user)); }

}  // namespace velmor::engine

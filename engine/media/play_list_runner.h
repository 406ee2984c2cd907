// Executing a player's play list: loading and starting the next item, reporting the end of
// the list, and the steps other engine areas run (end of a sound, event 11's item number).
//
// Thread contract: runs on the thread that asks (a caller, the poll thread at the end of a
// sound), never with an engine lock held, and holds none while it loads or raises events: an
// events callback may call back into the engine, also to start another run of the list.
#pragma once

#include <cstdint>

namespace velmor::engine {

class CPlayer;
class CPlayList;

// The player's play list, made on first use. Caller holds the player's lock; the list lives as
// long as the player.
CPlayList &playListOf(CPlayer &player);

// Plays the next item: passes over items that cannot be loaded (each tried once per run),
// raises event 10 when passing the end and goes on from the first item when the list loops or
// `wrap` is set.
void playNextListItem(int16_t player, bool wrap);

}  // namespace velmor::engine

// Internet loads: djLoadInternetStream and the play lists' address items start a loader thread
// that connects through the platform, installs the stream in the player and reports with
// events (8 at the start, 9 or 12 with the outcome, 13 at the end).
//
// At most one load per player is current: a newer internet load cancels the one still
// connecting, whose stream, if it comes all the same, is freed without touching the player.
// A load that finds the player taken by another sound meanwhile (a plain load) gives way too.
// A load given way or cancelled raises no outcome events: they would be taken for the newer
// load's.
//
// Thread contract: called without the player's lock.
#pragma once

#include <cstdint>
#include <string>

namespace velmor::engine {

// Starts loading `address` into player `number` in `listMode` (0 direct, 1 play-list item).
// 0 when the loader started; -1 for an unknown player; -6 for another scheme (the player's
// old sound is released all the same).
int32_t startInternetLoad(int16_t number, const std::string &address, int16_t listMode);

// Cancels the player's load that is still connecting, if any. Does not wait.
void cancelInternetLoad(int16_t number);

}  // namespace velmor::engine

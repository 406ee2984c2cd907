// The overviews of the players' sounds: per player one job, started on the first request for a
// file, a worker that opens the file again as a decoding stream of its own (never the playing
// channel) and gathers its envelope, then raises DJ_EVENT_OVERVIEW_READY.
//
// Thread contract: any thread. The registry has a lock of its own, never held while a worker is
// joined or an event is raised; start and stop join a replaced worker, so they are called with
// no engine lock held (a worker raising its event may be calling into the engine).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmor::engine {

enum class OverviewState { None, Computing, Ready, Failed };

// Drops the player's overview, ending its worker.
void stopSoundOverview(int16_t number);
// Ends every worker (engine shutdown, before the platform goes).
void stopAllSoundOverviews();

// The overview of the file at `path` for player `number`: its state, and when Ready `points`
// (min, max) pairs written to `out`. A job of another file is replaced by a new one for `path`
// (its worker joined), so `path` must be the player's sound now; an empty path answers None.
OverviewState requestSoundOverview(int16_t number, const std::string &path, std::size_t points, float *out);

}  // namespace velmor::engine

// A fader: two players of the engine and how a mix cross-fades between them.
//
// Thread contract:
//   - `mutex` guards every field; it is held only for short reads and writes, never while a
//     player's lock is taken, an event is raised or a sound is loaded (order: a player's lock may
//     be held when `mutex` is taken, never the other way round);
//   - `mixing` is held (try-locked) across one mix start, so only one runs at a time for a fader;
//   - `config` is also exchanged by pointer with callers (djGetFaderConfig), who write it when
//     they like: the engine copies it under `mutex` before use.
#pragma once

#include <cstdint>
#include <mutex>

#include "dj_api.h"
#include "object.h"

namespace velmor::engine {

class CFaderGraph;

enum class FaderMode : int16_t { None = -1, TwoPlayers = 0, PlayLists = 1 };

// The configuration of a fresh fader.
FaderConfig defaultFaderConfig();

class CFader : public CObject {
public:
    CFader(int16_t id, int16_t playerBase);
    ~CFader() override;
    const char *className() const override { return "CFader"; }

    mutable std::mutex mutex;
    std::mutex mixing;

    const int16_t id;
    const int16_t playerBase;
    int16_t playerA = -1;
    int16_t playerB = -1;
    int32_t mixCounter = -1;           // play lists: raised at every mix step; 0 = the first mix
    FaderMode mode = FaderMode::None;
    int32_t fadeInVolume = 1000;       // the channel volume the incoming player slides to
    FaderConfig config = defaultFaderConfig();
    Owned<CFaderGraph> graph;
    uint32_t fadeInTimer = 0;
    uint32_t fadeOutTimer = 0;
};

// A copy of the fader's configuration, taken under its lock.
FaderConfig configOf(const CFader &fader);

// The fader's total mixing time in ms: the longer of the fade-out (its delay plus its length, or
// 1 when fading out is off) and the fade-in, counted the same way.
int32_t totalMixingTime(const FaderConfig &config);

}  // namespace velmor::engine

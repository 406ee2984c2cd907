// Judging when the position of a playing range has reached the range's end.
//
// The platform moves a playing channel's position one mixer block at a time (its update
// period), so the end counts as reached once it lies less than half a block ahead: stopping
// then lands on the block edge nearest to it.
//
// Thread contract: with the player's lock held, `lastPosition` freshly read.
#pragma once

#include <chrono>

namespace velmor::engine {

class CPlayer;

bool rangeEndReached(const CPlayer &player);

struct RangeEndForecast {
    bool endsWithinWatch = false;         // the end comes before a later round could see it
    std::chrono::milliseconds watchFor{0};  // how long to watch closely from now
};

// Whether the range of a playing player ends soon, in wall-clock time at its current speed.
RangeEndForecast forecastRangeEnd(const CPlayer &player);

}  // namespace velmor::engine

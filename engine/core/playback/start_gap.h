// The pause a caller asks for between the end heard of a player's sound and its next start
// (djSetStartGap). The platform keeps it on the channel until its next play; a load that
// replaces the sound before that play carries it over, so that the new sound is heard the gap
// after the end of the one before (the next song after a pause).
//
// Thread contract: with the player's lock held.
#pragma once

#include <cstdint>

namespace velmor::engine {

class CPlayer;

// Asks the platform for the gap on the player's channel and remembers it for a load. 0, or the
// platform's error.
int32_t setStartGap(CPlayer &player, float gapMs);

// A play has begun: the gap asked for is used.
void startGapUsed(CPlayer &player);

// A load that replaces the player's sound while a gap is asked for keeps the sound's channel
// until the new channel is told to count the gap from that channel's end; it frees it then, or
// when it goes out of scope (a load that failed).
class CarriedStartGap {
public:
    // Takes the channel out of the player when a gap is asked for; nothing otherwise.
    explicit CarriedStartGap(CPlayer &player);
    ~CarriedStartGap();
    CarriedStartGap(const CarriedStartGap &) = delete;
    CarriedStartGap &operator=(const CarriedStartGap &) = delete;

    // Gives the player's new channel the gap, counted from the end of the channel kept (once:
    // a further load before the play starts at once).
    void applyTo(CPlayer &player);

private:
    uint32_t channel_ = 0;
    bool isModule_ = false;
    bool isTempoStream_ = false;
    float gapSeconds_ = 0.0f;
};

}  // namespace velmor::engine

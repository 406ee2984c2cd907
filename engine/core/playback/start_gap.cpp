/*
 * Keeps a caller's start gap on the player and carries it across a load that replaces the sound.
 * The constructor takes the old channel and its gap out of the player. applyTo tells the new
 * channel to start the gap after the kept channel ends. The destructor frees the kept channel,
 * whether or not the load succeeded.
 */
#include "start_gap.h"

#include "dj_api.h"
#include "platform_api.h"
#include "player.h"

namespace velmor::engine {

int32_t setStartGap(CPlayer &player, float gapMs) {
    if (player.channel == 0) return DJ_ERR_NO_SOUND;
    if (!platform().core.VP_ChannelSetStartGap(player.channel, gapMs / 1000.0f)) return lastPlatformError();
    // A zero or negative gap is remembered as 0, so no load carries it, though the platform was
    // still given the value as asked.
    player.startGapSeconds = gapMs > 0.0f ? gapMs / 1000.0f : 0.0f;
    return DJ_OK;
}

void startGapUsed(CPlayer &player) { player.startGapSeconds = 0.0f; }

CarriedStartGap::CarriedStartGap(CPlayer &player) {
    // The negated comparison also treats a NaN gap as no gap.
    if (player.channel == 0 || !(player.startGapSeconds > 0.0f)) return;
    channel_ = player.channel;
    isModule_ = player.isModule;
    isTempoStream_ = player.isTempoStream;
    gapSeconds_ = player.startGapSeconds;
    // The player no longer holds the channel; from here only this object's destructor frees it.
    player.channel = 0;
    player.startGapSeconds = 0.0f;
}

CarriedStartGap::~CarriedStartGap() { freeSoundChannel(channel_, isModule_, isTempoStream_); }

void CarriedStartGap::applyTo(CPlayer &player) {
    if (channel_ == 0 || player.channel == 0) return;
    platform().core.VP_ChannelSetStartGapAfter(player.channel, channel_, gapSeconds_);
}

}  // namespace velmor::engine

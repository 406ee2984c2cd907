#include "output_change.h"

#include <mutex>

#include "dj_api.h"
#include "engine.h"
#include "events.h"
#include "platform_api.h"
#include "playback_control.h"
#include "player.h"
#include "position_query.h"
#include "sound_loader.h"

namespace velmor::engine {

namespace {

// What the player was doing when it left its old output.
struct Remembered {
    bool playing = false;
    bool paused = false;
    uint64_t position = 0;
};

// Under the player's lock: stops a module (with the stop event) and remembers nothing; a playing
// or paused stream is paused first, so that the position taken is all the old output played and
// the new output repeats none of it.
Remembered leaveOutput(CPlayer &player, DeferredEvents &events) {
    Remembered state;
    if (player.isModule) {
        stopSound(player, StopOptions{.stoppedEvent = true}, events);
        return state;
    }
    const int32_t status = playerStatus(player);
    state.playing = status == DJ_STATUS_PLAYING;
    state.paused = status == DJ_STATUS_PAUSED;
    if (!state.playing && !state.paused) return state;
    if (state.playing) platform().core.BASS_ChannelPause(player.channel);
    state.position = platform().core.BASS_ChannelGetPosition(player.channel);
    player.lastPosition = state.position;
    if (state.paused) player.held = true;
    return state;
}

// The loader that made the player's sound, to make it again from the same source.
LoadRequest reloadOf(const CPlayer &player) {
    LoadRequest request;
    const bool memory = player.fileName == "memory file";
    if (player.isTempoStream) request.variant = memory ? LoadVariant::MemoryMixing : LoadVariant::Mixing;
    else if (player.isMono) request.variant = LoadVariant::Mono;
    else request.variant = memory ? LoadVariant::Memory : LoadVariant::Plain;
    request.path = player.fileName;
    request.buffer = player.memBuffer;
    request.length = player.memSize;
    request.listMode = player.listMode;
    request.reset = false;
    return request;
}

// Under the player's lock: the new channel takes up where the old one left off.
void resume(CPlayer &player, const Remembered &state, DeferredEvents &events) {
    if (!state.playing && !state.paused) return;
    platform().core.BASS_ChannelSetPosition(player.channel, state.position);
    if (state.paused) {
        player.held = true;
        return;
    }
    player.toPosition = sourceLengthBytes(player);  // from there to the end of the sound
    continuePlaying(player, events);
}

}  // namespace

int32_t changeOutputDevice(int16_t number, int16_t outputNumber) {
    CPlayer *player = lookupPlayer(number);
    if (!player) return DJ_ERR_NO_PLAYER;
    COutput *output = engine().outputs.at(outputNumber);
    if (!output) return DJ_ERR_DRIVER;
    Remembered state;
    LoadRequest reload;
    {
        DeferredEvents events;  // raised after the lock, before the reload's own events
        std::lock_guard lock(player->mutex);
        if (player->output->deviceNumber == output->deviceNumber) return 1;
        if (!output->initialised) return DJ_ERR_DRIVER;
        state = leaveOutput(*player, events);
        player->output = output;
        events.add(player->index, DJ_EVENT_OUTPUT_CHANGED, outputNumber);
        reload = reloadOf(*player);
    }
    const int32_t loaded = loadSound(number, reload);
    if (loaded != DJ_OK) return loaded;
    DeferredEvents events;
    std::lock_guard lock(player->mutex);
    resume(*player, state, events);
    return DJ_OK;
}

}  // namespace velmor::engine

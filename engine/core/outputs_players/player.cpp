/*
 * Builds and resets players, frees a loaded sound's platform channel and memory image, and looks
 * players up. releaseSound frees the channel and the CD image, and reset then returns the sound's
 * parts to their defaults. lookupPlayer adds device selection to findPlayer, so per-player calls
 * act on the player's own output.
 */
#include "player.h"

#include <cstdlib>

#include "engine.h"
#include "output_device.h"
#include "platform_api.h"

namespace velmor::engine {

CPlayer::CPlayer(int16_t number, COutput *outputDevice) : index(number), output(outputDevice) {}

CPlayer::~CPlayer() { std::free(memBuffer); }

void CPlayer::reset() {
    std::free(memBuffer);
    // The buffer is freed first because this assignment nulls the pointer. The atomic fields
    // accept it through ResettableAtomic's copy assignment.
    static_cast<LoadedSound &>(*this) = LoadedSound{};
    static_cast<PlayState &>(*this) = PlayState{};
    static_cast<SoundInfo &>(*this) = SoundInfo{};
    // Only the mix point is reset by hand, since the rest of PlayerFades holds running threads.
    mixPointPercent = 0.0f;
}

void freeSoundChannel(uint32_t channel, bool isModule, bool isTempoStream) {
    const PlatformCore &core = platform().core;
    // Channel 0 means no sound, and a null function pointer means the platform calls are not
    // available.
    if (channel == 0 || !core.BASS_StreamFree) return;
    if (isTempoStream) platform().fx.BASS_FX_BPM_Free(channel);
    // A tempo stream frees its decoder with it; a module is freed by the module call.
    if (isModule && !isTempoStream) {
        core.BASS_MusicFree(channel);
    } else {
        core.BASS_StreamFree(channel);
    }
}

void releaseSound(CPlayer &player) {
    freeSoundChannel(player.channel, player.isModule, player.isTempoStream);
    player.channel = 0;
    if (player.memBuffer) {
        std::free(player.memBuffer);
        player.memBuffer = nullptr;
        player.memSize = 0;
        player.memReady = false;
    }
}

CPlayer *findPlayer(int16_t number) { return engine().players.at(number); }

CPlayer *lookupPlayer(int16_t number) {
    CPlayer *player = findPlayer(number);
    if (!player) return nullptr;
    const auto setDevice = platform().core.BASS_SetDevice;
    // A failed selection returns null, which callers such as changeOutputDevice report as
    // DJ_ERR_NO_PLAYER.
    if (!setDevice || !setDevice(static_cast<uint32_t>(player->output->deviceNumber))) return nullptr;
    return player;
}

}  // namespace velmor::engine

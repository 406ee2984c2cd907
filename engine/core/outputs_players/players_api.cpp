// Exports: players and loading.
#include <new>

#include "api_guard.h"
#include "dj_api.h"
#include "engine.h"
#include "poll_thread.h"
#include "sound_closer.h"
#include "sound_loader.h"

using namespace velmor::engine;

namespace {

// The cap is the largest int16_t, so every index handed out fits the narrowing casts in
// djAddPlayer.
constexpr std::size_t kMostPlayers = 32767;  // player numbers are 16-bit

// A null path is passed on as an empty string, and any throw from loading becomes DJ_ERR_OTHER.
int32_t loadFromPath(int16_t player, const char *path, LoadVariant variant) {
    return guarded<int32_t>(DJ_ERR_OTHER, [&] {
        LoadRequest request;
        request.variant = variant;
        request.path = path ? path : "";
        return loadSound(player, request);
    });
}

// The buffer and length are not checked here; loadSound receives them as given.
int32_t loadFromMemory(int16_t player, const void *buffer, int32_t length, LoadVariant variant) {
    return guarded<int32_t>(DJ_ERR_OTHER, [&] {
        LoadRequest request;
        request.variant = variant;
        request.buffer = buffer;
        request.length = length;
        return loadSound(player, request);
    });
}

}  // namespace

extern "C" {

DJ_API int16_t djAddPlayer(int16_t outputNumber) {
    return guarded<int16_t>(DJ_ERR_OTHER, [&]() -> int16_t {
        COutput *output = engine().outputs.at(outputNumber);
        // A missing or uninitialised output gives DJ_ERR_DRIVER before any player is created.
        if (!output || !output->initialised) return DJ_ERR_DRIVER;
        // With 32767 players already present, the next index would not fit in int16_t, so the add
        // is refused.
        if (engine().players.size() >= kMostPlayers) return DJ_ERR_OTHER;
        // appendMade hands the new slot's index to the factory, so the player's own number and the
        // returned number are the same value.
        const std::size_t number = engine().players.appendMade(
            [&](std::size_t index) { return makeOwned<CPlayer>(static_cast<int16_t>(index), output); });
        // Called on every successful add, after the player is in the list.
        ensurePollThreadRunning();
        return static_cast<int16_t>(number);
    });
}

DJ_API int32_t djLoadSound(int16_t player, const char *path) { return loadFromPath(player, path, LoadVariant::Plain); }

DJ_API int32_t djLoadSoundForMixing(int16_t player, const char *path) {
    return loadFromPath(player, path, LoadVariant::Mixing);
}

DJ_API int32_t djLoadSoundInMono(int16_t player, const char *path) { return loadFromPath(player, path, LoadVariant::Mono); }

DJ_API int32_t djLoadSoundFromMemory(int16_t player, const void *buffer, int32_t length) {
    return loadFromMemory(player, buffer, length, LoadVariant::Memory);
}

DJ_API int32_t djLoadSoundFromMemoryForMixing(int16_t player, const void *buffer, int32_t length) {
    return loadFromMemory(player, buffer, length, LoadVariant::MemoryMixing);
}

DJ_API int32_t djCloseSound(int16_t player) {
    // closeSound's result is returned as is; only a throw maps to DJ_ERR_OTHER.
    return guarded<int32_t>(DJ_ERR_OTHER, [&] { return closeSound(player); });
}

}  // extern "C"

#include "player.h"

#include <cstdlib>

#include "engine.h"
#include "output_device.h"
#include "platform_api.h"

namespace velmor::engine {

CPlayer::CPlayer(int16_t number, COutput *outputDevice) : index(number), output(outputDevice) {}

CPlayer::~CPlayer() {
    joinWorkers();
    std::free(memBuffer);
}

void CPlayer::reset() {
    channel = 0;
    cdDecodeChannel = 0;
    fileName.clear();
    isModule = false;
    isNetStream = false;
    isShoutcast = false;
    stopRequested = false;
    memorySourceKind = 0;
    bpm = 0.0f;
    std::free(memBuffer);
    memBuffer = nullptr;
    memSize = 0;
    memReady = false;
    cdReaderRunning = false;
    bpmWindow = 30.0f;
    isMono = false;
    baseFrequency = -1.0f;
    isTempoStream = false;
    loading = false;
    seeking = false;
    lastPosition = 0;
    endSignalled = false;
    playStartTick = 0;
    moduleElapsedMs = 0;
    waveFile.reset();
    fileInfo.reset();
    httpHeaders.clear();
    streamMetadata.clear();
    oggComments.clear();
    id3v1Block.clear();
    id3v2Block.clear();
    stalled = false;
    held = false;
    fromPosition = 0;
    toPosition = 0;
    mixPointPercent = 0.0f;
    toActive = false;
}

void CPlayer::joinWorkers() {
    stopWorkers = true;
    cdReaderRunning = false;
    for (std::thread *worker : {&netLoaderThread, &netWatchThread, &bpmThread, &fadeInWatchThread,
                                &fadeOutWatchThread, &brakeThread, &cdReaderThread}) {
        if (worker->joinable()) worker->join();
    }
}

void releaseSound(CPlayer &player) {
    const PlatformCore &core = platform().core;
    if (player.channel != 0 && core.BASS_StreamFree) {
        if (player.isTempoStream) platform().fx.BASS_FX_BPM_Free(player.channel);
        // A tempo stream frees its decoder with it; a module is freed by the module call.
        if (player.isModule && !player.isTempoStream) {
            core.BASS_MusicFree(player.channel);
        } else {
            core.BASS_StreamFree(player.channel);
        }
    }
    player.channel = 0;
    if (player.memBuffer) {
        std::free(player.memBuffer);
        player.memBuffer = nullptr;
        player.memSize = 0;
        player.memReady = false;
    }
}

void stopCdTrackReader(CPlayer &player) {
    if (!player.cdReaderRunning && !player.cdReaderThread.joinable()) return;
    player.cdReaderRunning = false;
    if (player.cdReaderThread.joinable()) player.cdReaderThread.join();
    std::lock_guard lock(player.mutex);
    std::free(player.memBuffer);
    player.memBuffer = nullptr;
    player.memSize = 0;
    player.memReady = false;
}

CPlayer *findPlayer(int16_t number) { return engine().players.at(number); }

CPlayer *lookupPlayer(int16_t number) {
    CPlayer *player = findPlayer(number);
    if (!player) return nullptr;
    const auto setDevice = platform().core.BASS_SetDevice;
    if (!setDevice || !setDevice(static_cast<uint32_t>(player->output->deviceNumber))) return nullptr;
    return player;
}

}  // namespace velmor::engine

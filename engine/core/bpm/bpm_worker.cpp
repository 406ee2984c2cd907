#include "bpm_worker.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bpm_detection.h"
#include "dj_api.h"
#include "events.h"
#include "faders.h"
#include "platform_api.h"
#include "player_steps.h"
#include "player.h"
#include "position_query.h"

namespace velmor::engine {

namespace {

constexpr uint32_t kDetectorOptions = 3;  // the detector's option bits 1 and 2
constexpr float kRateRatioPercent = 100.0f;

std::atomic<int32_t> automaticBpm{1};

// What the worker needs of the player, copied under its lock at the start.
struct BpmSource {
    std::string fileName;
    std::vector<uint8_t> image;  // a CD track image, copied: the player may free its own meanwhile
    double positionMs = 0.0;
    double durationSeconds = 0.0;
    float window = 30.0f;
    uint32_t range = 0;
};

BpmSource readSource(CPlayer &player) {
    std::lock_guard lock(player.mutex);
    BpmSource source;
    source.fileName = player.fileName;
    if (player.fileName == "memory file" && player.memBuffer && player.memSize > 0)
        source.image.assign(player.memBuffer, player.memBuffer + player.memSize);
    source.positionMs = soundPositionMs(player);
    source.durationSeconds = soundDurationSeconds(player);
    source.window = player.bpmWindow;
    if (player.faderIndex != -1) source.range = faderBpmRange(player.faderIndex);
    return source;
}

// A decoding stream of the sound's source: the image, the file, a Windows Media file or a module.
struct DecodingStream {
    uint32_t handle = 0;
    bool module = false;
};

DecodingStream openDecodingStream(const BpmSource &source) {
    const Platform &p = platform();
    if (!source.image.empty())
        return {p.core.BASS_StreamCreateFile(1, source.image.data(), 0, source.image.size(), VP_STREAM_DECODE), false};
    if (uint32_t stream = p.core.BASS_StreamCreateFile(0, source.fileName.c_str(), 0, 0, VP_STREAM_DECODE))
        return {stream, false};
    if (p.wmaAvailable) {
        if (uint32_t stream = p.ext.BASS_WMA_StreamCreateFile(0, source.fileName.c_str(), 0, 0, VP_STREAM_DECODE))
            return {stream, false};
    }
    return {p.core.BASS_MusicLoad(0, source.fileName.c_str(), 0, 0, VP_STREAM_DECODE | VP_MUSIC_CALCLEN, 0), true};
}

void freeDecodingStream(const DecodingStream &stream) {
    const Platform &p = platform();
    p.fx.BASS_FX_BPM_Free(stream.handle);
    if (stream.module) p.core.BASS_MusicFree(stream.handle);
    else p.core.BASS_StreamFree(stream.handle);
}

// The detected tempo translated to the player's current rate, as the event's data.
int32_t detect(CPlayer &player, const BpmSource &source, uint32_t stream) {
    const Platform &p = platform();
    const BpmStretch stretch = bpmStretch(source.positionMs, source.durationSeconds, source.window);
    const float bpm = p.fx.BASS_FX_BPM_DecodeGet(stream, stretch.start, stretch.start + stretch.length, source.range,
                                                 kDetectorOptions, [](uint32_t, float) {});
    if (!(bpm > 0.0f)) return 0;
    float ratio = 0.0f;
    {
        std::lock_guard lock(player.mutex);
        ratio = p.fx.BASS_FX_TempoGetRateRatio(player.channel);
    }
    return bpmEventData(p.fx.BASS_FX_BPM_Translate(stream, ratio * kRateRatioPercent, VP_FX_BPM_TRAN_PERCENT2));
}

void runDetection(CPlayer &player) {
    const BpmSource source = readSource(player);
    const DecodingStream stream = openDecodingStream(source);
    if (stream.handle == 0) return;  // the source is gone: no event
    const int32_t data = detect(player, source, stream.handle);
    raiseEvent(player.index, DJ_EVENT_BPM, data);
    freeDecodingStream(stream);
}

}  // namespace

int32_t startBpmDetection(CPlayer &player) {
    if (!player.isTempoStream || player.channel == 0) return DJ_ERR_NOT_MIXING;
    if (player.bpmRunning) return DJ_ERR_OTHER;
    // A finished worker only has to return; joining it here does not wait for long.
    if (player.bpmThread.joinable()) player.bpmThread.join();
    player.bpmRunning = true;
    player.bpmThread = std::jthread([&player] {
        try {
            runDetection(player);
        } catch (...) {
            // a failed detection reports nothing more
        }
        player.bpmRunning = false;
    });
    return DJ_OK;
}

void startAutomaticBpm(CPlayer &player) {
    if (automaticBpm != 0) startBpmDetection(player);
}

int32_t setAutomaticBpm(int32_t on) {
    automaticBpm = on;
    return on;
}

void stopBpmDetection(CPlayer &player) {
    std::jthread worker;
    {
        std::lock_guard lock(player.mutex);
        worker = std::move(player.bpmThread);
    }
    if (worker.joinable()) worker.join();
}

// A CD track finished copying: the whole track is in memory now, so its tempo is measured
// whatever the automatic switch says. Called by the reader when the copy ends and by the loader
// once the image is loaded (a short track is copied whole before its load), without the lock;
// whichever comes second with the sound loaded starts the detection.
void analyseCopiedCdTrack(CPlayer &player) {
    std::lock_guard lock(player.mutex);
    if (!player.cdTrackCopied || player.channel == 0) return;
    player.cdTrackCopied = false;
    startBpmDetection(player);  // a plain load or a detection already running answers an error
}

void registerBpmSteps(PlayerSteps &steps) {
    steps.startAutomaticBpm = &startAutomaticBpm;
    steps.analyseCopiedCdTrack = &analyseCopiedCdTrack;
    steps.stopBpmDetection = &stopBpmDetection;
}

}  // namespace velmor::engine

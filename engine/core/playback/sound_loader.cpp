#include "sound_loader.h"

#include <chrono>
#include <cstdlib>
#include <span>
#include <thread>

#include "cd_track_path.h"
#include "dj_api.h"
#include "engine.h"
#include "events.h"
#include "output_failure.h"
#include "platform_api.h"
#include "playback_sound_end.h"
#include "play_list_paths.h"
#include "player.h"
#include "settings_reapplication.h"
#include "start_gap.h"
#include "player_steps.h"

namespace velmor::engine {

namespace {

enum class Creator { Stream, Wma, Module };

struct CreationCall {
    Creator creator;
    uint32_t flags;
};

// Creation calls of each variant, tried in order until one gives a channel.
constexpr CreationCall kPlainCalls[] = {
    {Creator::Stream, VP_STREAM_ACCURATE | VP_SAMPLE_3D},
    {Creator::Stream, 0},
    {Creator::Wma, 0},
    {Creator::Module, VP_MUSIC_POSRESET | VP_MUSIC_CALCLEN | VP_SAMPLE_3D},
};
constexpr CreationCall kMixingCalls[] = {
    {Creator::Stream, VP_STREAM_DECODE | VP_STREAM_ACCURATE},
    {Creator::Wma, VP_STREAM_DECODE},
    {Creator::Module, VP_STREAM_DECODE | VP_MUSIC_STOPBACK | VP_MUSIC_POSRESET | VP_MUSIC_CALCLEN},
};
constexpr CreationCall kMonoCalls[] = {
    {Creator::Stream, VP_STREAM_ACCURATE | VP_SAMPLE_3D | VP_SAMPLE_MONO},
    {Creator::Stream, VP_SAMPLE_MONO},
    {Creator::Module, VP_MUSIC_POSRESET | VP_MUSIC_CALCLEN | VP_SAMPLE_3D},
};

bool isMixing(LoadVariant variant) { return variant == LoadVariant::Mixing || variant == LoadVariant::MemoryMixing; }
bool isFromMemory(LoadVariant variant) { return variant == LoadVariant::Memory || variant == LoadVariant::MemoryMixing; }
bool setsListMode(LoadVariant variant) { return variant == LoadVariant::Plain || variant == LoadVariant::Mixing; }

std::span<const CreationCall> creationCalls(LoadVariant variant) {
    switch (variant) {
    case LoadVariant::Plain:
    case LoadVariant::Memory: return kPlainCalls;
    case LoadVariant::Mixing:
    case LoadVariant::MemoryMixing: return kMixingCalls;
    case LoadVariant::Mono: return kMonoCalls;
    }
    return {};
}

bool startsWith(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

// Frees a channel made by the loaders: modules through the module call, streams (tempo streams
// with their decoder) through the stream call.
void freeChannel(uint32_t channel, bool isModule, bool isTempoStream) {
    const PlatformCore &core = platform().core;
    if (isModule && !isTempoStream) {
        core.BASS_MusicFree(channel);
    } else {
        core.BASS_StreamFree(channel);
    }
}

// Undoes a load that failed after its channel was made: the player is left empty.
void abandonSound(CPlayer &player) {
    if (player.channel != 0) freeChannel(player.channel, player.isModule, player.isTempoStream);
    player.channel = 0;
    player.isModule = false;
    player.isTempoStream = false;
    player.fileName.clear();
}

// Tries `calls` in order on a file (`memory` false: `file` is a path) or a memory image; the
// first channel made, or 0 with `error` set to the platform's error of the last call tried.
uint32_t tryCreationCalls(std::span<const CreationCall> calls, bool memory, const void *file, uint64_t length,
                          bool &isModule, int32_t &error) {
    const Platform &tables = platform();
    error = DJ_ERR_FILE;
    for (const CreationCall &call : calls) {
        uint32_t channel = 0;
        switch (call.creator) {
        case Creator::Stream: channel = tables.core.BASS_StreamCreateFile(memory, file, 0, length, call.flags); break;
        case Creator::Wma:
            if (!tables.wmaAvailable) continue;
            channel = tables.ext.BASS_WMA_StreamCreateFile(memory, file, 0, length, call.flags);
            break;
        case Creator::Module:
            channel = tables.core.BASS_MusicLoad(memory, file, 0, static_cast<uint32_t>(length), call.flags, 0);
            break;
        }
        if (channel != 0) {
            isModule = call.creator == Creator::Module;
            return channel;
        }
        error = lastPlatformError();
    }
    return 0;
}

// Tries the variant's creation calls; 0 with `channel` and `isModule` set, or the platform's
// error of the last call tried.
int32_t createChannel(CPlayer &player, const LoadRequest &request, const std::string &path) {
    const bool memory = isFromMemory(request.variant);
    const void *buffer = request.fromCdImage ? player.memBuffer : request.buffer;
    const int32_t bufferLength = request.fromCdImage ? player.memSize : request.length;
    const void *file = memory ? buffer : static_cast<const void *>(path.c_str());
    const uint64_t length = memory ? static_cast<uint32_t>(bufferLength) : 0;
    if (memory && (!buffer || bufferLength <= 0)) return DJ_ERR_FILE;  // no image to read
    bool isModule = false;
    int32_t error = DJ_OK;
    const uint32_t channel = tryCreationCalls(creationCalls(request.variant), memory, file, length, isModule, error);
    if (channel == 0) return error;
    player.channel = channel;
    player.isModule = isModule;
    return DJ_OK;
}

// The sound's duration in seconds of its own time (0 when unknown).
double soundDurationSeconds(const CPlayer &player) {
    const Platform &tables = platform();
    const uint32_t source = player.isTempoStream ? tables.fx.BASS_FX_TempoGetSource(player.channel) : player.channel;
    const uint64_t length = player.isModule ? tables.core.BASS_MusicGetLength(source, 1)
                                            : tables.core.BASS_StreamGetLength(source);
    if (length == VP_FAILED_64) return 0.0;
    const float seconds = tables.core.BASS_ChannelBytes2Seconds(player.channel, length);
    return seconds > 0.0f ? seconds : 0.0;
}

// What opening the sound asks the caller to do next.
struct OpenOutcome {
    int32_t result = DJ_OK;
    bool readCdTrack = false;  // the path names a CD track: run the CD track reader
    int16_t drive = -1;
    int32_t track = 0;
};

// Steps 2 to 10 of a load: release, path, creation calls, tempo stream, fader check.
// Caller holds the player's lock.
OpenOutcome openSound(CPlayer &player, const LoadRequest &request) {
    const bool replaces = player.channel != 0;
    CarriedStartGap carried(player);  // keeps the channel out of the release below until the end
    if (replaces) {
        if (request.reset) {
            releaseSound(player);
            player.reset();
        } else if (player.channel != 0) {
            freeChannel(player.channel, player.isModule, player.isTempoStream);
            player.channel = 0;
        }
    }
    if (setsListMode(request.variant)) player.listMode = request.listMode;

    const bool memory = isFromMemory(request.variant);
    const std::string path = memory ? std::string{} : withSoundsFolder(player.soundsDir, request.path);
    if (isMixing(request.variant)) player.loading = true;

    if (request.variant == LoadVariant::Plain) {
        player.fileName = path;
        if (media::isUrlItem(path)) return {DJ_ERR_FILE};  // the internet loader's to open
    }

    const int32_t created = createChannel(player, request, path);
    const bool extendedFormats = engine().extendedFormats != 0;
    if (created == DJ_OK && player.isModule && !extendedFormats) {
        abandonSound(player);
        return {DJ_ERR_EXTENDED_OFF};
    }
    if (created != DJ_OK) {
        OpenOutcome outcome{created};
        if (setsListMode(request.variant) && cdTrackOfPath(path, outcome.drive, outcome.track)) {
            if (request.variant == LoadVariant::Plain && !extendedFormats) outcome.result = DJ_ERR_EXTENDED_OFF;
            else outcome.readCdTrack = true;
        }
        if (!outcome.readCdTrack) player.fileName.clear();
        return outcome;
    }

    if (!memory) player.fileName = path;
    else if (player.memorySourceKind != 0) player.fileName = "memory file";
    player.isMono = request.variant == LoadVariant::Mono;  // an output change loads it so again

    if (isMixing(request.variant)) {
        const uint32_t tempo = platform().fx.BASS_FX_TempoCreate(player.channel, VP_FX_FREESOURCE);
        if (tempo == 0) {
            abandonSound(player);
            return {DJ_ERR_TEMPO_STREAM};
        }
        player.channel = tempo;
        player.isTempoStream = true;
    }
    watchOutputFailure(player.channel);
    watchSoundEnd(player);
    carried.applyTo(player);

    if (request.variant == LoadVariant::Mixing) {
        const int32_t mixingSeconds = playerSteps().faderMixingSeconds(player);
        if (mixingSeconds >= 0 && mixingSeconds >= soundDurationSeconds(player)) {
            abandonSound(player);
            return {DJ_ERR_TOO_SHORT};
        }
    }
    return {};
}

// Steps 11 to 14: events, sample rate, settings, BPM, for the sound this load opened as
// `listMode` (read when it was opened: another load may have changed both since). Caller holds
// the player's lock.
void finishLoad(CPlayer &player, const LoadRequest &request, int16_t listMode, DeferredEvents &events) {
    const bool mixing = isMixing(request.variant);
    if (request.variant == LoadVariant::Memory) {
        // analysed by the caller; raises no event
    } else if (listMode == 0 || request.variant == LoadVariant::Mono) {
        events.add(player.index, DJ_EVENT_LOADED, 0);
    } else {
        events.add(player.index, DJ_EVENT_LIST_ITEM_LOADED, playerSteps().currentPlayListItem(player));
        if (listMode == 2 && mixing) {
            platform().core.BASS_ChannelSetAttributes(player.channel, VP_KEEP, 0, VP_KEEP_PAN);
            events.add(player.index, DJ_EVENT_VOLUME, 0);
        }
    }

    VpChannelInfo info{};
    if (platform().core.BASS_ChannelGetInfo(player.channel, &info)) player.baseFrequency = static_cast<float>(info.freq);

    reapplyPlayerSettings(player);

    if (mixing) {
        if (request.variant == LoadVariant::Mixing || !player.cdReaderRunning) playerSteps().startAutomaticBpm(player);
        player.loading = false;
    }
}

bool analysesFile(int16_t listMode, LoadVariant variant) {
    if (variant == LoadVariant::Memory) return true;
    return variant != LoadVariant::Mono && listMode != 0;
}

// A load that replaces the player's sound first ends a CD track copy still writing its image
// (the release frees the image); loading that image itself leaves the copy going.
void stopCopyBeforeLoad(CPlayer &player, const LoadRequest &request) {
    if (request.reset && !request.fromCdImage) playerSteps().stopCdTrackReader(player);
}

}  // namespace

uint32_t openDecodingStream(const std::string &path, int32_t &error) {
    // The mixing load's calls without the module one: modules are no streams to seek by time.
    constexpr std::size_t kStreamCalls = 2;
    bool isModule = false;
    return tryCreationCalls(std::span(kMixingCalls).first(kStreamCalls), false, path.c_str(), 0, isModule, error);
}

int32_t loadCdTrack(int16_t number, int16_t drive, int32_t track, int16_t listMode, bool forMixing) {
    const int32_t started = playerSteps().startCdTrackReader(number, drive, track, listMode, forMixing);
    if (started != DJ_OK) return started;
    CPlayer *player = findPlayer(number);
    // Short sleeps, not a spin: the reader needs about a second of audio from the drive.
    while (!player->memReady && player->cdReaderRunning) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!player->memReady) return DJ_ERR_NO_DISC;  // the copy ended first: tray opened or disc unreadable

    LoadRequest memoryLoad;
    memoryLoad.variant = forMixing ? LoadVariant::MemoryMixing : LoadVariant::Memory;
    memoryLoad.fromCdImage = true;
    const int32_t loaded = loadSound(number, memoryLoad);
    if (loaded == DJ_OK) playerSteps().analyseCopiedCdTrack(*player);  // the copy may have ended first
    return loaded;
}

std::string withSoundsFolder(const std::string &soundsDir, const std::string &path) {
    const bool absolute = startsWith(path, "/");
    const bool address = path.find("://") != std::string::npos;
    const bool cdTrackForm = media::isCdTrackPath(path);
    if (path.empty() || absolute || address || cdTrackForm) return path;
    return soundsDir + path;
}

int32_t loadSound(int16_t number, const LoadRequest &request) {
    CPlayer *player = lookupPlayer(number);
    if (!player) return DJ_ERR_NO_PLAYER;

    stopCopyBeforeLoad(*player, request);
    DeferredEvents events;  // raised after every lock below is released
    OpenOutcome outcome;
    uint32_t opened = 0;
    int16_t listMode = 0;
    {
        std::lock_guard lock(player->mutex);
        outcome = openSound(*player, request);
        if (outcome.result != DJ_OK || outcome.readCdTrack) player->loading = false;
        opened = player->channel;
        listMode = player->listMode;
    }
    if (outcome.readCdTrack)
        return loadCdTrack(number, outcome.drive, outcome.track, request.listMode, isMixing(request.variant));
    if (outcome.result != DJ_OK) return outcome.result;

    // The analysis may ask the host (message handler), so it runs without the lock; it keeps
    // its results only for the sound it analysed.
    if (analysesFile(listMode, request.variant)) playerSteps().analyzeFile(number);

    std::lock_guard lock(player->mutex);
    // Another thread's load or close replaced the sound meanwhile: that sound is finished by its
    // own load, and this one is gone.
    if (player->channel != opened) {
        if (isMixing(request.variant)) player->loading = false;
        return DJ_OK;
    }
    finishLoad(*player, request, listMode, events);
    return DJ_OK;
}

}  // namespace velmor::engine

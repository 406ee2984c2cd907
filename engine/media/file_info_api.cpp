// Exports of file identification, analysis, file information and tags: thin shims over the
// player's CFileInfo, its wave reader and the platform's tag blocks.
#include <cstring>
#include <mutex>
#include <string>

#include "api_guard.h"
#include "dj_api.h"
#include "file_info.h"
#include "file_kind.h"
#include "message_handler.h"
#include "platform_api.h"
#include "playback_api_shim.h"
#include "player.h"
#include "player_steps.h"
#include "position_query.h"
#include "sound.h"
#include "tag_collection.h"

using namespace velmor::engine;

namespace {

// Text for callers that get "an empty text": writable, never written by the engine.
char *emptyText() {
    // One thread_local character per thread; it is set back to NUL on every call because a caller
    // may write into it.
    thread_local char text[1] = {'\0'};
    text[0] = '\0';
    return text;
}

void setResult(int32_t *result, int32_t value) {
    if (result) *result = value;
}

// The questions of the wave reader go to the host's message handler.
int32_t askHost(const std::string &caption, const std::string &text, int32_t buttons) {
    // Returns the host's answer to the wave reader's question.
    return showMessage(caption.c_str(), text.c_str(), buttons);
}

CFileInfo &fileInfoOf(CPlayer &player) {
    // Created on first use; every caller shown holds the player's lock while it reads or replaces
    // this pointer.
    if (!player.fileInfo) player.fileInfo = makeOwned<CFileInfo>();
    return *player.fileInfo;
}

// Clears `size` bytes of `buffer` and copies at most size - 1 characters of `text`.
char *copyText(const std::string &text, char *buffer, int32_t size) {
    // A null buffer or a size of 0 or less gives the empty text. Size 4 with "Hello" clears four
    // bytes and copies "Hel", leaving the last byte as the terminator.
    if (!buffer || size <= 0) return emptyText();
    std::memset(buffer, 0, static_cast<size_t>(size));
    std::memcpy(buffer, text.data(), std::min(text.size(), static_cast<size_t>(size - 1)));
    return buffer;
}

// A copy of what the analysis needs, taken under the lock so the slow file reading can run without
// it.
struct SoundFacts {
    int32_t kind = kKindUnknown;
    std::string path;
    bool netStream = false;
    uint32_t channel = 0;  // the sound analysed: results are kept only while it stays loaded
};

// Looks the player up and reads what the analysis needs: -1 / -20, or 0.
int32_t soundFacts(int16_t number, CPlayer *&player, SoundFacts &facts) {
    player = lookupPlayer(number);
    if (!player) return DJ_ERR_NO_PLAYER;
    std::lock_guard lock(player->mutex);
    // The lock ends when this returns; the caller keeps only the player pointer and the copied
    // facts.
    if (player->channel == 0) return DJ_ERR_NO_SOUND;
    facts = {fileKindOf(*player), player->fileName, player->isNetStream, player->channel};
    return DJ_OK;
}

int32_t analyzeWaveFile(CPlayer &player, const SoundFacts &facts) {
    // The reader is built apart from the player, so the player's current reader is untouched until
    // the lock is taken again.
    auto reader = makeOwned<CSound>();
    // The reader may ask the host: no lock while it reads.
    const bool loaded = reader->load(facts.path, askHost);
    std::lock_guard lock(player.mutex);
    if (player.channel != facts.channel) return DJ_ERR_FILE;  // replaced meanwhile
    // A failed load drops any earlier reader, so waveNumber then reports DJ_ERR_FILE.
    if (loaded) player.waveFile = std::move(reader);
    else player.waveFile.reset();
    return loaded ? DJ_OK : DJ_ERR_FILE;
}

int32_t analyzeMpegFile(CPlayer &player, const SoundFacts &facts) {
    auto info = makeOwned<CFileInfo>();
    const bool analysed = info->analyzeFile(facts.path);  // reads the whole file: no lock
    std::lock_guard lock(player.mutex);
    if (player.channel != facts.channel) return DJ_ERR_FILE;  // replaced meanwhile
    // Kept even when the analysis fails, replacing the results of any earlier analysis.
    player.fileInfo = std::move(info);
    return analysed ? DJ_OK : DJ_ERR_FILE;
}

int32_t channelInfoValue(const CPlayer &player, int32_t index) {
    VpChannelInfo info{};
    // Index 0 gives the channel count and any other index the sample rate; a platform failure
    // returns lastPlatformError().
    if (!platform().core.BASS_ChannelGetInfo(player.channel, &info)) return lastPlatformError();
    return static_cast<int32_t>(index == 0 ? info.chans : info.freq);
}

int32_t mpegNumber(CPlayer &player, int32_t index) {
    const CFileInfo &info = fileInfoOf(player);
    // Network streams are not scanned, so only channels, rate and tag kind are available for them.
    if (player.isNetStream) {
        if (index == 0 || index == 1) return channelInfoValue(player, index);
        return index == 7 ? info.tagKind : DJ_ERR_RANGE;
    }
    // For files, frameCount 0 means no usable analysis and is checked before the index, so even
    // index 99 gives DJ_ERR_FILE.
    if (info.analysis.frameCount == 0) return DJ_ERR_FILE;
    switch (index) {
    case 0: return info.analysis.channels;
    case 1: return info.analysis.sampleRate;
    case 2: return info.analysis.mpegVersion;
    case 3: return info.analysis.layer;
    case 4: return info.analysis.bitrate;
    case 5: return info.analysis.channelMode;
    case 6: return info.analysis.frameCount;
    case 7: return info.tagKind;
    default: return DJ_ERR_RANGE;
    }
}

int32_t waveNumber(const CPlayer &player, int32_t index) {
    if (!player.waveFile || !player.waveFile->isLoaded()) return DJ_ERR_FILE;
    const CSound &wave = *player.waveFile;
    switch (index) {
    case 0: return wave.channels();
    case 1: return static_cast<int32_t>(wave.samplesPerSecond());
    // Indices 16 and 17 both give the format tag; 2 to 15 fall through to DJ_ERR_RANGE.
    case 16:
    case 17: return wave.formatTag();
    case 18: return static_cast<int32_t>(wave.averageBytesPerSecond());
    case 19: return wave.blockAlign();
    case 20: return wave.bitsPerSample();
    default: return DJ_ERR_RANGE;
    }
}

// Indices 8 to 12 are C strings copied into scratch, with a null field read as empty; 13 to 15
// point at the object's own strings. The caller's scratch must outlive the returned pointer.
const std::string *mpegText(const CFileInfo &info, int32_t index, std::string &scratch) {
    const char *field = nullptr;
    switch (index) {
    case 8: field = info.analysis.title; break;
    case 9: field = info.analysis.artist; break;
    case 10: field = info.analysis.album; break;
    case 11: field = info.analysis.year; break;
    case 12: field = info.analysis.comment; break;
    case 13: return &info.trackText;
    case 14: return &info.genreNumberText;
    case 15: return &info.genreName;
    default: return nullptr;
    }
    scratch = field ? field : "";
    return &scratch;
}

// Kinds 2, 3 and 4 select a list of the player; any other kind gives null.
const std::vector<std::string> *tagList(const CPlayer &player, int32_t kind) {
    switch (kind) {
    case 2: return &player.httpHeaders;
    case 3: return &player.streamMetadata;
    case 4: return &player.oggComments;
    default: return nullptr;
    }
}

// Runs `body(player)` under the player's lock: -1 for an unknown player, -100 when it throws.
template <typename Body>
int32_t playerNumber(int16_t number, Body &&body) {
    // The DeferredEvents argument of withLockedPlayer is not passed on to body.
    return withLockedPlayer<int32_t>(number, DJ_ERR_NO_PLAYER, DJ_ERR_OTHER,
                                     [&](CPlayer &player, DeferredEvents &) { return body(player); });
}

// Runs `body(player)` under the player's lock when a sound is loaded; otherwise `result` says
// why (-1 / -20) and the text is empty.
template <typename Body>
char *loadedSoundText(int16_t number, int32_t *result, Body &&body) {
    // Set first so that every path that does not report a reason leaves DJ_OK.
    setResult(result, DJ_OK);
    return guarded<char *>(emptyText(), [&]() -> char * {
        CPlayer *player = lookupPlayer(number);
        if (!player) {
            setResult(result, DJ_ERR_NO_PLAYER);
            return emptyText();
        }
        std::lock_guard lock(player->mutex);
        if (player->channel == 0) {
            setResult(result, DJ_ERR_NO_SOUND);
            return emptyText();
        }
        return body(*player);
    });
}

// The file analysis behind djAnalyzeFile, also run by the loaders after a list item's load.
int32_t analyzeFile(int16_t number) {
    CPlayer *player = nullptr;
    SoundFacts facts;
    if (const int32_t code = soundFacts(number, player, facts); code != DJ_OK) return code;
    // Wave files stop after the wave reader and never reach collectPlatformTags.
    if (facts.kind == kKindWave) return analyzeWaveFile(*player, facts);
    // Network MPEG streams and every other kind skip the frame scan but still collect the platform
    // tags.
    if (isMpegKind(facts.kind) && !facts.netStream) {
        if (const int32_t code = analyzeMpegFile(*player, facts); code != DJ_OK) return code;
    }
    std::lock_guard lock(player->mutex);
    // The sound may have changed while no lock was held: an unloaded sound gives DJ_ERR_NO_SOUND
    // and a replaced one gives DJ_ERR_FILE.
    if (player->channel != facts.channel) return player->channel == 0 ? DJ_ERR_NO_SOUND : DJ_ERR_FILE;
    collectPlatformTags(*player);
    return DJ_OK;
}

}  // namespace

namespace velmor::engine {

void registerFileInfoSteps(PlayerSteps &steps) { steps.analyzeFile = &analyzeFile; }

}  // namespace velmor::engine

extern "C" {

DJ_API int32_t djGetFileType(int16_t number) {
    return playerNumber(number, [](CPlayer &player) -> int32_t {
        // Without a loaded sound the answer is DJ_ERR_NO_SOUND; otherwise it is the engine's file
        // kind.
        return player.channel == 0 ? DJ_ERR_NO_SOUND : fileKindOf(player);
    });
}

DJ_API int32_t djGetSoundFormat(int16_t number, int32_t *rate, int32_t *channels, uint32_t *platformType) {
    return playerNumber(number, [&](CPlayer &player) -> int32_t {
        if (player.channel == 0) return DJ_ERR_NO_SOUND;
        uint32_t r = 0, c = 0, type = 0;
        // The outputs are written only on success, and each of them may be null.
        if (!platformFormatOf(player, r, c, type)) return DJ_ERR_FORMAT;
        if (rate) *rate = static_cast<int32_t>(r);
        if (channels) *channels = static_cast<int32_t>(c);
        if (platformType) *platformType = type;
        return DJ_OK;
    });
}

DJ_API int32_t djAnalyzeFile(int16_t number) {
    return guarded<int32_t>(DJ_ERR_OTHER, [&] { return analyzeFile(number); });
}

DJ_API int32_t djGetFileNumericInfo(int16_t number, int32_t index) {
    return playerNumber(number, [&](CPlayer &player) -> int32_t {
        if (player.channel == 0) return DJ_ERR_NO_SOUND;
        const int32_t kind = fileKindOf(player);
        if (kind == kKindUnknown) return DJ_ERR_FORMAT;
        if (isMpegKind(kind)) return mpegNumber(player, index);
        if (kind == kKindWave) return waveNumber(player, index);
        // Other known kinds answer only index 0 (channels) and index 1 (rate), both from the
        // platform.
        return index == 0 || index == 1 ? channelInfoValue(player, index) : DJ_ERR_RANGE;
    });
}

DJ_API char *djGetFileStringInfo(int16_t number, int32_t index, char *buffer, int32_t bufferSize, int32_t *result) {
    return loadedSoundText(number, result, [&](CPlayer &player) -> char * {
        const int32_t kind = fileKindOf(player);
        if (isMpegKind(kind)) {
            const CFileInfo &info = fileInfoOf(player);
            // An MPEG file without an analysis gives null rather than a text; network streams
            // still answer from their tag texts.
            if (info.analysis.frameCount == 0 && !player.isNetStream) return nullptr;
            std::string scratch;
            const std::string *text = mpegText(info, index, scratch);
            if (!text) {
                setResult(result, DJ_ERR_RANGE);
                return emptyText();
            }
            return copyText(*text, buffer, bufferSize);
        }
        if (kind == kKindWave) {
            // Only index 17, the format description, has a wave text; other indices, or no loaded
            // reader, give null.
            if (!player.waveFile || !player.waveFile->isLoaded() || index != 17) return nullptr;
            return copyText(player.waveFile->describeFormat(), buffer, bufferSize);
        }
        // Other kinds give the empty text with DJ_OK.
        return emptyText();
    });
}

DJ_API int32_t djGetMp3CurrentFrame(int16_t number) {
    return guarded<int32_t>(DJ_ERR_OTHER, [&]() -> int32_t {
        CPlayer *player = lookupPlayer(number);
        if (!player) return DJ_ERR_NO_PLAYER;
        float ms = 0.0f;
        int32_t frames = 0;
        int32_t durationMs = 0;
        {
            std::lock_guard lock(player->mutex);
            if (player->channel == 0) return DJ_ERR_NO_SOUND;
            if (!isMpegKind(fileKindOf(*player))) return DJ_ERR_FORMAT;
            const uint64_t position = platform().core.BASS_ChannelGetPosition(player->channel);
            // Stored even when the platform reports a failure.
            player->lastPosition = position;
            if (position == VP_FAILED_64) return DJ_ERR_OTHER;
            ms = platform().core.BASS_ChannelBytes2Seconds(player->channel, position) * 1000.0f;
            frames = player->fileInfo ? player->fileInfo->analysis.frameCount : 0;
            durationMs = static_cast<int32_t>(callerDurationMs(*player));
        }
        // Without a duration there is no frame to point at: frame 0.
        if (durationMs <= 0 || frames == 0) return 0;
        // Scales the played time to the frame count: 1000 frames with 30000 ms played of 60000 ms
        // gives frame 500. This is computed after the lock ends, from the copied values.
        return static_cast<int32_t>(static_cast<float>(frames) * ms / static_cast<float>(durationMs));
    });
}

DJ_API int32_t djIsTagAvailable(int16_t number, int16_t kind) {
    return guarded<int32_t>(0, [&]() -> int32_t {
        CPlayer *player = lookupPlayer(number);
        if (!player) return 0;
        std::lock_guard lock(player->mutex);
        if (player->channel == 0) return 0;
        switch (kind) {
        case 0: {
            // Kind 0 is ID3v1: tagKind answers whenever the analysis set it, and the block is
            // fetched only when there is no tag kind at all.
            const int32_t tagKind = player->fileInfo ? player->fileInfo->tagKind : DJ_TAG_NONE;
            if (tagKind == DJ_TAG_ID3V1 || tagKind == DJ_TAG_ID3V1_1 || tagKind == DJ_TAG_ID3V2_AND_ID3V1 ||
                tagKind == DJ_TAG_ID3V2_AND_ID3V1_1)
                return 1;
            if (tagKind == DJ_TAG_ID3V2) return 0;
            return fetchId3v1Block(*player) ? 1 : 0;
        }
        case 1: return player->id3v2Block.empty() ? 0 : 1;
        case 2:
        case 3:
        // tagList is never null for these kinds; the answer is the number of entries.
        case 4: return static_cast<int32_t>(tagList(*player, kind)->size());
        default: return 0;
        }
    });
}

DJ_API void djAnalizeId3v1Tag(int16_t number) {
    guardedVoid([&] {
        CPlayer *player = lookupPlayer(number);
        if (!player) return;
        std::lock_guard lock(player->mutex);
        // A block shorter than 128 bytes is ignored; its marker is not checked here.
        if (player->channel == 0 || player->id3v1Block.size() < 128) return;
        fileInfoOf(*player).parseId3v1(player->id3v1Block.data());
    });
}

DJ_API char *djGetTagString(int16_t number, int16_t kind, int16_t index, int32_t *result) {
    // One string per thread; the returned pointer stays valid until this thread's next call.
    thread_local std::string text;
    text.clear();
    return loadedSoundText(number, result, [&](CPlayer &player) -> char * {
        const std::vector<std::string> *list = tagList(player, kind);
        if (!list) {
            setResult(result, DJ_ERR_RANGE);
            return emptyText();
        }
        // An index out of range leaves the text empty with DJ_OK.
        if (index >= 0 && static_cast<size_t>(index) < list->size()) text = (*list)[static_cast<size_t>(index)];
        return text.data();
    });
}

DJ_API int32_t djGetMp3Tag2Size(int16_t number) {
    return playerNumber(number, [](CPlayer &player) -> int32_t {
        // 0 when the player has no ID3v2 block.
        return static_cast<int32_t>(player.id3v2Block.size());
    });
}

DJ_API uint8_t *djGetMp3Tag2Data(int16_t number, int32_t *result) {
    setResult(result, DJ_OK);
    return guarded<uint8_t *>(nullptr, [&]() -> uint8_t * {
        CPlayer *player = lookupPlayer(number);
        if (!player) {
            setResult(result, DJ_ERR_NO_PLAYER);
            return nullptr;
        }
        std::lock_guard lock(player->mutex);
        // Points into the player's block, so it stays valid only while that block is unchanged; no
        // loaded sound is required.
        return player->id3v2Block.empty() ? nullptr : player->id3v2Block.data();
    });
}

}  // extern "C"

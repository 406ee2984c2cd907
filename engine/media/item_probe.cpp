/*
 * Opens a play-list item through the platform's creation calls, trying each in a fixed order until
 * one succeeds. It records whether the handle came from the module loader, so that the matching
 * length query and free call are used. It reads the duration and the raw ID3v1 block before
 * closing the channel. Modules are refused when the engine's extendedFormats is 0. Title tags from
 * other sources are read from the path only when the ID3v1 block gives no title.
 */
#include "item_probe.h"

#include <algorithm>
#include <cstring>

#include "engine.h"
#include "platform_api.h"
#include "cd_track_path.h"
#include "title_tags.h"

namespace velmor::engine {

namespace {

// A probe handle, where 0 means nothing was opened; `module` selects the module free and length
// calls over the stream ones.
struct ProbeChannel {
    uint32_t handle = 0;
    bool module = false;
};

// The creation calls of the probe, in order: stream, Windows Media, module, CD track.
ProbeChannel openForProbe(const std::string &path) {
    const Platform &p = platform();
    if (uint32_t h = p.core.BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0)) return {h, false};
    if (p.wmaAvailable)
        if (uint32_t h = p.ext.BASS_WMA_StreamCreateFile(0, path.c_str(), 0, 0, 0)) return {h, false};
    if (uint32_t h = p.core.BASS_MusicLoad(0, path.c_str(), 0, 0, VP_MUSIC_CALCLEN, 0)) return {h, true};
    int16_t drive = -1;
    int32_t track = 0;
    // Reached only when every other opener failed. cdTrackOfPath gives a 1-based track and the
    // platform takes it 0-based, so track 1 opens index 0.
    if (p.cd.BASS_CD_StreamCreate && cdTrackOfPath(path, drive, track) && track >= 1)
        if (uint32_t h = p.cd.BASS_CD_StreamCreate(static_cast<uint32_t>(drive), static_cast<uint32_t>(track - 1), 0))
            return {h, false};
    return {};
}

void closeProbe(const ProbeChannel &channel) {
    if (channel.module) platform().core.BASS_MusicFree(channel.handle);
    else platform().core.BASS_StreamFree(channel.handle);
}

int32_t durationMsOf(const ProbeChannel &channel) {
    const PlatformCore &core = platform().core;
    const uint64_t length =
        channel.module ? core.BASS_MusicGetLength(channel.handle, 1) : core.BASS_StreamGetLength(channel.handle);
    // A failed length query is reported as a duration of 0 ms.
    if (length == VP_FAILED_64) return 0;
    const double ms = static_cast<double>(core.BASS_ChannelBytes2Seconds(channel.handle, length)) * 1000.0;
    return ms > 0.0 ? static_cast<int32_t>(std::min(ms, 2147483647.0)) : 0;
}

// Whether an ID3v1 block names a title (its 30 title bytes are not all blanks).
bool hasId3v1Title(const std::optional<media::Id3v1Block> &block) {
    if (!block) return false;
    constexpr size_t kTitle = 3, kTitleSize = 30;
    return std::any_of(block->begin() + kTitle, block->begin() + kTitle + kTitleSize,
                       [](uint8_t c) { return c != 0 && c != ' '; });
}

}  // namespace

ItemProbeResult probeItemWithPlatform(const std::string &path) {
    ItemProbeResult result;
    if (!platform().core.BASS_StreamCreateFile) return result;  // engine not running
    const ProbeChannel channel = openForProbe(path);
    if (channel.handle == 0) return result;
    if (channel.module && engine().extendedFormats == 0) {
        closeProbe(channel);
        result.tagsAllowed = false;
        return result;
    }
    result.durationMs = durationMsOf(channel);
    if (const char *block = platform().core.BASS_StreamGetTags(channel.handle, VP_TAG_ID3)) {
        result.id3v1.emplace();
        std::memcpy(result.id3v1->data(), block, result.id3v1->size());
    }
    closeProbe(channel);
    // Title tags are read only after the channel is freed, and only when the ID3v1 block has no
    // title.
    if (!hasId3v1Title(result.id3v1)) result.otherTags = readTitleTags(path);
    return result;
}

}  // namespace velmor::engine

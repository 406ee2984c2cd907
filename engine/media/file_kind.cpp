/*
 * Turns the platform's channel type of a player's sound into the engine's file kind, and reads the
 * sound's rate, channel count and type. Both ask about the channel that decodes the file, which
 * for a tempo stream is its source. A player with a memory buffer counts as CD audio without
 * asking the platform.
 */
#include "file_kind.h"

#include "dj_api.h"
#include "platform_api.h"
#include "player.h"

namespace velmor::engine {

int32_t fileKindOfChannelType(uint32_t type) {
    switch (type) {
    case VP_CTYPE_STREAM_MP3: return kKindMp3;
    case VP_CTYPE_STREAM_WAV: return kKindWave;
    case VP_CTYPE_STREAM_MP2: return kKindMp2;
    case VP_CTYPE_STREAM_MP1: return kKindMp1;
    case VP_CTYPE_STREAM_OGG: return kKindOgg;
    case VP_CTYPE_STREAM_WMA: return kKindWindowsMedia;
    case VP_CTYPE_MUSIC_MOD: return kKindMod;
    case VP_CTYPE_MUSIC_MTM: return kKindMtm;
    case VP_CTYPE_MUSIC_S3M: return kKindS3m;
    case VP_CTYPE_MUSIC_XM: return kKindXm;
    case VP_CTYPE_MUSIC_IT: return kKindIt;
    case VP_CTYPE_STREAM_CD: return kKindCdAudio;
    default: break;
    }
    // A type with no exact match is MO3 when the MO3 flag bit is set in it, and unknown otherwise.
    return (type & VP_CTYPE_MUSIC_MO3) ? kKindMo3 : kKindUnknown;
}

bool isMpegKind(int32_t kind) { return kind == kKindMp3 || kind == kKindMp2 || kind == kKindMp1; }

uint32_t soundSourceChannel(const CPlayer &player) {
    if (!player.isTempoStream) return player.channel;
    // A tempo stream is a channel of its own type; what it plays is its decoder's.
    const uint32_t source = platform().fx.BASS_FX_TempoGetSource(player.channel);
    // A source of 0 falls back to the tempo channel itself.
    return source != 0 ? source : player.channel;
}

int32_t fileKindOf(const CPlayer &player) {
    if (player.memBuffer) return kKindCdAudio;
    VpChannelInfo info{};
    if (!platform().core.BASS_ChannelGetInfo(soundSourceChannel(player), &info)) return kKindUnknown;
    return fileKindOfChannelType(info.ctype);
}

// djGetSoundFormat hands out the platform's own type, so these exported constants must equal the
// platform's values.
static_assert(uint32_t{DJ_PLATFORM_TYPE_AIFF} == uint32_t{VP_CTYPE_STREAM_AIFF} &&
              uint32_t{DJ_PLATFORM_TYPE_FLAC} == uint32_t{VP_CTYPE_STREAM_FLAC} &&
              uint32_t{DJ_PLATFORM_TYPE_EXTENDED} == uint32_t{VP_CTYPE_STREAM_EXT});

bool platformFormatOf(const CPlayer &player, uint32_t &rate, uint32_t &channels, uint32_t &type) {
    VpChannelInfo info{};
    if (!platform().core.BASS_ChannelGetInfo(soundSourceChannel(player), &info)) return false;
    rate = info.freq;
    channels = info.chans;
    type = info.ctype;
    return true;
}

}  // namespace velmor::engine

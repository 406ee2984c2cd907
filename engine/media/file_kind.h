// Which kind of file a player's sound is, from the channel type the platform reports.
#pragma once

#include <cstdint>

namespace velmor::engine {

class CPlayer;

enum FileKind : int32_t {
    kKindUnknown = -1,
    kKindMp3 = 0,
    kKindWave = 1,
    kKindMp2 = 2,
    kKindMp1 = 3,
    kKindOgg = 4,
    kKindWindowsMedia = 5,
    kKindMod = 6,
    kKindMtm = 7,
    kKindS3m = 8,
    kKindXm = 9,
    kKindIt = 10,
    kKindMo3 = 11,
    kKindCdAudio = 12,
};

// The kind of a platform channel type.
int32_t fileKindOfChannelType(uint32_t channelType);
bool isMpegKind(int32_t kind);

// The platform channel that carries the sound's own data: the decoder behind a tempo stream,
// else the playing channel. Caller holds the player's lock.
uint32_t soundSourceChannel(const CPlayer &player);

// The kind of the player's sound: 12 for a CD track image in memory, else by the type of its
// source channel. Caller holds the player's lock; the player has a sound.
int32_t fileKindOf(const CPlayer &player);

// The platform's description of the sound's source channel (rate, channels, type). False when
// the platform cannot give it. Caller holds the player's lock; the player has a sound.
bool platformFormatOf(const CPlayer &player, uint32_t &rate, uint32_t &channels, uint32_t &type);

}  // namespace velmor::engine

// The tags the platform offers for a player's sound: ICY headers and stream metadata of an
// internet stream, Ogg comments, the ID3v1 and ID3v2 blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmor::engine {

class CPlayer;

// Fills the player's tag lists and ID3v2 block from the platform. Caller holds the player's
// lock; the player has a sound.
void collectPlatformTags(CPlayer &player);

// Fetches the platform's ID3v1 block into the player; true when there is one. Caller holds
// the player's lock.
bool fetchId3v1Block(CPlayer &player);

// Size of an ID3v2 block from its header: 10 plus the synchsafe size in bytes 6 to 9.
int32_t id3v2BlockSize(const uint8_t *header);

// Consecutive NUL-terminated texts ended by an empty text.
std::vector<std::string> splitTextList(const char *texts);

}  // namespace velmor::engine

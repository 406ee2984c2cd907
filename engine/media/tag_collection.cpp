/*
 * Reads the tags the platform exposes for a player's sound source channel into the player's
 * fields. collectPlatformTags tries ICY headers first, then Ogg comments, then an ID3v2 block, and
 * stops at the first kind it finds. splitTextList turns the platform's NUL-separated lists into
 * strings, and id3v2BlockSize measures the block so the whole block can be copied. fetchId3v1Block
 * is a separate call that copies the fixed 128-byte ID3v1 block.
 */
#include "tag_collection.h"

#include <cstring>

#include "file_kind.h"
#include "platform_api.h"
#include "player.h"

namespace velmor::engine {

namespace {
// A platform list longer than this is damaged: stop reading it there.
constexpr size_t kMaxListTexts = 65536;
}  // namespace

std::vector<std::string> splitTextList(const char *texts) {
    std::vector<std::string> list;
    if (!texts) return list;
    // Each step moves past the text and its NUL. For example "a\0bc\0\0" gives "a", then "bc", and
    // the loop stops at the final empty text.
    while (*texts && list.size() < kMaxListTexts) {
        list.emplace_back(texts);
        texts += list.back().size() + 1;
    }
    return list;
}

int32_t id3v2BlockSize(const uint8_t *h) {
    // Each of bytes 6 to 9 gives 7 bits. For example 00 00 02 01 gives 2<<7 | 1 = 257 bytes of
    // tags, so 267 bytes with the header.
    return 10 + ((h[6] & 0x7F) << 21 | (h[7] & 0x7F) << 14 | (h[8] & 0x7F) << 7 | (h[9] & 0x7F));
}

void collectPlatformTags(CPlayer &player) {
    const PlatformCore &core = platform().core;
    const uint32_t source = soundSourceChannel(player);
    if (const char *icy = core.BASS_StreamGetTags(source, VP_TAG_ICY)) {
        player.httpHeaders = splitTextList(icy);
        // For an ICY stream, the Ogg comments and ID3v2 block are left as they were.
        // streamMetadata is replaced only when meta tags exist.
        player.isShoutcast = true;
        if (const char *meta = core.BASS_StreamGetTags(source, VP_TAG_META)) player.streamMetadata = splitTextList(meta);
        return;
    }
    player.isShoutcast = false;
    if (const char *ogg = core.BASS_StreamGetTags(source, VP_TAG_OGG)) {
        player.oggComments = splitTextList(ogg);
        return;
    }
    const auto *block = reinterpret_cast<const uint8_t *>(core.BASS_StreamGetTags(source, VP_TAG_ID3V2));
    if (block) {
        const int32_t size = id3v2BlockSize(block);
        player.id3v2Block.assign(block, block + size);
    } else {
        player.id3v2Block.clear();
    }
}

bool fetchId3v1Block(CPlayer &player) {
    const auto *block = reinterpret_cast<const uint8_t *>(
        platform().core.BASS_StreamGetTags(soundSourceChannel(player), VP_TAG_ID3));
    if (!block) {
        player.id3v1Block.clear();
        return false;
    }
    player.id3v1Block.assign(block, block + 128);
    return true;
}

}  // namespace velmor::engine

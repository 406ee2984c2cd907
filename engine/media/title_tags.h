// Title, artist and album from the tags a file carries beyond ID3v1: ID3v2 text frames,
// Vorbis comments (Ogg Vorbis, Opus, FLAC), MP4 items and APE tags, read with TagLib.
#pragma once

#include <optional>
#include <string>

#include "play_list_item.h"

namespace velmor::engine {

// The texts in UTF-8; nothing when the file cannot be read or carries none of the three.
std::optional<TitleTexts> readTitleTags(const std::string &path);

}  // namespace velmor::engine

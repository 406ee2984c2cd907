// Reading and writing play-list files: M3U and PLS.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmor::media {

// Longer list files are refused: no list of the most items a play list holds comes near it.
inline constexpr uint64_t kMaxListFileBytes = 4 * 1024 * 1024;
inline constexpr size_t kM3uPieceLength = 259;

// The readers take only regular files of at most kMaxListFileBytes (null otherwise, and when the
// file cannot be opened).

// M3U: the items of the list file at `listPath` (relative paths joined to its folder). Lines are
// read in pieces of at most kM3uPieceLength characters.
std::optional<std::vector<std::string>> readM3u(const std::string &listPath);
std::vector<std::string> parseM3u(const std::string &text, const std::string &listPath);

// PLS: the values of the File keys in the order of their lines, taken unchanged.
std::optional<std::vector<std::string>> readPls(const std::string &listPath);
std::vector<std::string> parsePls(const std::string &text);

struct PlsEntry {
    std::string path;
    std::string title;   // the item's title, or its file title when it has none
    int32_t durationMs;  // -1 when never measured
};

// Write the list by replacing the file (host::replaceFile: a link in its place is replaced, never
// followed); false when it cannot be written.
bool writeM3u(const std::string &listPath, const std::vector<std::string> &paths);
bool writePls(const std::string &listPath, const std::vector<PlsEntry> &entries);

}  // namespace velmor::media

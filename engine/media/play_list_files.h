// Reading and writing play-list files: M3U and PLS.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace velmor::media {

// M3U: the items of the list file at `listPath` (relative paths joined to its folder); null when
// the file cannot be opened. Lines are read in pieces of at most 259 characters.
std::optional<std::vector<std::string>> readM3u(const std::string &listPath);
std::vector<std::string> readM3u(std::FILE *file, const std::string &listPath);

// PLS: the values of the File keys in the order of their lines; null when the file cannot be
// opened. The values are taken unchanged.
std::optional<std::vector<std::string>> readPls(const std::string &listPath);
std::vector<std::string> parsePls(const std::string &text);

struct PlsEntry {
    std::string path;
    std::string title;   // the item's title, or its file title when it has none
    int32_t durationMs;  // -1 when never measured
};

// Write the list; false when the file cannot be created or written.
bool writeM3u(const std::string &listPath, const std::vector<std::string> &paths);
bool writePls(const std::string &listPath, const std::vector<PlsEntry> &entries);

}  // namespace velmor::media

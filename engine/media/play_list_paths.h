// Path rules of play lists on this host: '/' separates, "scheme://" is an address, and
// "d:\Track05.cda" names a CD track (its own form, kept with the backslash).
#pragma once

#include <optional>
#include <string>

namespace velmor::media {

// Longest list-file path that can be used (260 characters or more cannot).
inline constexpr size_t kMaxListPathLength = 259;

// "scheme://..." (letters, digits, '+', '-', '.' before "://").
bool isAddress(const std::string &path);
// A drive letter, a colon and a separator: "d:\Track05.cda".
bool isCdTrackPath(const std::string &path);
// "http://", "https://" or "ftp://" at the start (in these letters): an internet address, which
// the internet loader opens, plain loads refuse and the item probe leaves alone.
bool isUrlItem(const std::string &path);
// The text after the last '/' or '\' (all of it when there is none).
std::string fileTitleOf(const std::string &path);
// The path given to load or save a list: a "file://" address (any case) loses its prefix, a '|'
// as its second character becomes ':' and every '\' becomes '/'. Null when the result is too long.
std::optional<std::string> listFilePath(const std::string &given);

enum class ListFormat { M3u, Pls, Unknown };
// By the last three characters of the path, in lower case.
ListFormat listFormatOf(const std::string &path);

}  // namespace velmor::media

#include "play_list_files.h"

#include <cctype>
#include <algorithm>
#include <cstring>

#include "file_access.h"
#include "file_replace.h"
#include "play_list_paths.h"

namespace velmor::media {

namespace {

// The whole list file, when it is a regular file of at most kMaxListFileBytes: a device or a FIFO
// in a list's place neither blocks nor floods the reader.
std::optional<std::string> readListFile(const std::string &path) {
    host::ReadOnlyFile file;
    if (!file.open(path) || file.size() > kMaxListFileBytes) return std::nullopt;
    std::string text(static_cast<size_t>(file.size()), '\0');
    if (!file.readAt(0, text.data(), text.size())) return std::nullopt;
    return text;
}

// A line read by the list reader is an item when it is an address or a path; relative paths
// are joined to the folder of the list file.
std::optional<std::string> m3uItem(std::string line, const std::string &folder) {
    if (line.empty() || line[0] == '#') return std::nullopt;
    const bool keptAddress =
        isUrlItem(line) || line.rfind("rtp://", 0) == 0 || line.rfind("file://", 0) == 0;
    if (!keptAddress && !isCdTrackPath(line))
        for (char &c : line)
            if (c == '\\') c = '/';
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (line.empty()) return std::nullopt;
    if (keptAddress || isAddress(line)) return line;
    if (isCdTrackPath(line)) {
        line[2] = '\\';  // CD track paths keep their own form
        return line;
    }
    if (line[0] == '/') return line;
    return folder + line;
}

}  // namespace

std::vector<std::string> parseM3u(const std::string &text, const std::string &listPath) {
    const size_t slash = listPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : listPath.substr(0, slash + 1);
    std::vector<std::string> items;
    // A UTF-8 list may begin with a byte-order mark.
    size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (at < text.size()) {
        // A piece runs to the end of its line, but at most kM3uPieceLength characters.
        const size_t newline = text.find('\n', at);
        const size_t lineEnd = newline == std::string::npos ? text.size() : newline + 1;
        const size_t end = std::min(lineEnd, at + kM3uPieceLength);
        std::string piece = text.substr(at, end - at);
        piece.resize(std::strlen(piece.c_str()));  // text ends at a NUL, as in any C text
        at = end;
        if (auto item = m3uItem(std::move(piece), folder)) items.push_back(std::move(*item));
    }
    return items;
}

std::optional<std::vector<std::string>> readM3u(const std::string &listPath) {
    const auto text = readListFile(listPath);
    if (!text) return std::nullopt;
    return parseM3u(*text, listPath);
}

std::vector<std::string> parsePls(const std::string &text) {
    std::vector<std::string> items;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        line.resize(std::strlen(line.c_str()));  // text ends at a NUL, as in any C text
        at = end + 1;
        size_t begin = 0;
        while (begin < line.size() && std::isspace(static_cast<unsigned char>(line[begin]))) ++begin;
        line.erase(0, begin);
        if (line.empty() || line[0] == '[') continue;  // blank line or section header
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 >= line.size()) continue;
        if (line.compare(0, 4, "File") == 0) items.push_back(line.substr(equals + 1));
        // Title and Length keys are read and not used: the item probe builds the item texts.
    }
    return items;
}

std::optional<std::vector<std::string>> readPls(const std::string &listPath) {
    const auto text = readListFile(listPath);
    if (!text) return std::nullopt;
    return parsePls(*text);
}

bool writeM3u(const std::string &listPath, const std::vector<std::string> &paths) {
    std::string text;
    for (const auto &path : paths) text += path + "\r\n";
    return host::replaceFile(listPath, text);
}

bool writePls(const std::string &listPath, const std::vector<PlsEntry> &entries) {
    std::string text = "[playlist]\r\n";
    int n = 0;
    for (const auto &e : entries) {
        ++n;
        const std::string number = std::to_string(n);
        text += "File" + number + "=" + e.path + "\r\n";
        text += "Title" + number + "=" + e.title + "\r\n";
        // Unsigned arithmetic: a duration never measured (-1) writes 4294967.
        text += "Length" + number + "=" + std::to_string(static_cast<uint32_t>(e.durationMs) / 1000u) + "\r\n";
    }
    text += "NumberOfEntries=" + std::to_string(n) + "\r\nVersion=2\r\n";
    return host::replaceFile(listPath, text);
}

}  // namespace velmor::media

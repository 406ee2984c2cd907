#include "play_list_files.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "play_list_paths.h"

namespace velmor::media {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

File openFile(const std::string &path, const char *mode) { return File(std::fopen(path.c_str(), mode), &std::fclose); }

// A line read by the list reader is an item when it is an address or a path; relative paths
// are joined to the folder of the list file.
std::optional<std::string> m3uItem(std::string line, const std::string &folder) {
    if (line.empty() || line[0] == '#') return std::nullopt;
    const bool keptAddress =
        line.rfind("http://", 0) == 0 || line.rfind("rtp://", 0) == 0 || line.rfind("file://", 0) == 0;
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

std::vector<std::string> readM3u(std::FILE *file, const std::string &listPath) {
    const size_t slash = listPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : listPath.substr(0, slash + 1);
    std::vector<std::string> items;
    char piece[260];
    while (std::fgets(piece, sizeof piece, file)) {
        if (auto item = m3uItem(std::string(piece, std::strlen(piece)), folder)) items.push_back(std::move(*item));
    }
    return items;
}

std::optional<std::vector<std::string>> readM3u(const std::string &listPath) {
    File file = openFile(listPath, "rb");
    if (!file) return std::nullopt;
    return readM3u(file.get(), listPath);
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
    File file = openFile(listPath, "rb");
    if (!file) return std::nullopt;
    std::string text;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, got);
    return parsePls(text);
}

bool writeM3u(const std::string &listPath, const std::vector<std::string> &paths) {
    File file = openFile(listPath, "wb");
    if (!file) return false;
    bool ok = true;
    for (const auto &path : paths) ok = ok && std::fprintf(file.get(), "%s\r\n", path.c_str()) >= 0;
    return std::fflush(file.get()) == 0 && ok;
}

bool writePls(const std::string &listPath, const std::vector<PlsEntry> &entries) {
    File file = openFile(listPath, "wb");
    if (!file) return false;
    std::FILE *f = file.get();
    bool ok = std::fprintf(f, "[playlist]\r\n") >= 0;
    int n = 0;
    for (const auto &e : entries) {
        ++n;
        ok = ok && std::fprintf(f, "File%d=%s\r\n", n, e.path.c_str()) >= 0;
        ok = ok && std::fprintf(f, "Title%d=%s\r\n", n, e.title.c_str()) >= 0;
        // Unsigned arithmetic: a duration never measured (-1) writes 4294967.
        ok = ok && std::fprintf(f, "Length%d=%d\r\n", n, static_cast<int>(static_cast<uint32_t>(e.durationMs) / 1000u)) >= 0;
    }
    ok = ok && std::fprintf(f, "NumberOfEntries=%d\r\nVersion=2\r\n", n) >= 0;
    return std::fflush(f) == 0 && ok;
}

}  // namespace velmor::media

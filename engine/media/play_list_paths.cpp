/*
 * Classifies play-list path strings by their characters alone, with no file access: addresses, CD
 * track paths, internet addresses, file titles, list-file paths and list formats. listFilePath is
 * the one function that rewrites its input; the others only test or cut it.
 */
#include "play_list_paths.h"

#include <cctype>
#include <strings.h>

namespace velmor::media {

bool isAddress(const std::string &path) {
    const size_t colon = path.find("://");
    // "://x" has no scheme before the separator, so it is not an address.
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return std::isalpha(static_cast<unsigned char>(path[0])) != 0;
}

bool isCdTrackPath(const std::string &path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

bool isUrlItem(const std::string &path) {
    return path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0 || path.rfind("ftp://", 0) == 0;
}

std::string fileTitleOf(const std::string &path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> listFilePath(const std::string &given) {
    std::string path = given;
    if (path.size() >= 7 && ::strncasecmp(path.c_str(), "file://", 7) == 0) {
        path.erase(0, 7);
        if (path.size() >= 2 && path[1] == '|') path[1] = ':';
        for (char &c : path)
            if (c == '\\') c = '/';
    }
    if (path.size() > kMaxListPathLength) return std::nullopt;
    return path;
}

ListFormat listFormatOf(const std::string &path) {
    // ".m3u8" is M3U in UTF-8, which is how every list is read here.
    if (path.size() >= 4) {
        std::string ext = path.substr(path.size() - 4);
        for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // ".m3u8" is tested first, because its last three characters "3u8" would match neither
        // format below.
        if (ext == "m3u8") return ListFormat::M3u;
    }
    if (path.size() < 3) return ListFormat::Unknown;
    std::string ext = path.substr(path.size() - 3);
    for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "m3u") return ListFormat::M3u;
    if (ext == "pls") return ListFormat::Pls;
    return ListFormat::Unknown;
}

}  // namespace velmor::media

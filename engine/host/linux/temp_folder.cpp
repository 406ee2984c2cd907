/*
 * Finds the temporary folder, makes private folders in it, and checks that no other user can alter
 * a folder or any folder above it: realpath removes links first, then each folder up to the root
 * is tested.
 */
#include "temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace velmor::engine {

namespace {

// lstat does not follow a final link, so a link fails the folder test; the owner must be this user
// or root, and a folder that group or others may write passes only when sticky.
bool isSafeFolder(const std::string &path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    const bool trustedOwner = info.st_uid == geteuid() || info.st_uid == 0;
    const bool othersCannotWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    return trustedOwner && (othersCannotWrite || (info.st_mode & S_ISVTX) != 0);
}

}  // namespace

std::string temporaryFolder() {
    const char *tmpdir = std::getenv("TMPDIR");
    std::string folder = tmpdir && *tmpdir == '/' ? tmpdir : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string makePrivateFolder(const std::string &prefix) {
    std::string pattern = temporaryFolder() + "/" + prefix + "XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable, NUL-ended copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return {};
    return std::string(buffer.data());
}

bool isSafeParentFolder(const std::string &folder) {
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved)) return false;
    // The resolved path names no links: check it and every folder above it, up to the root.
    std::string path = resolved;
    while (true) {
        if (!isSafeFolder(path)) return false;
        if (path == "/") return true;
        const std::size_t slash = path.find_last_of('/');
        // A slash at position 0 means the parent is the root: "/home" gives "/".
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

}  // namespace velmor::engine

#include "temp_folder.h"

#include <cstdlib>
#include <vector>

namespace velmor::engine {

std::string temporaryFolder() {
    const char *tmpdir = std::getenv("TMPDIR");
    std::string folder = tmpdir && *tmpdir == '/' ? tmpdir : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string makePrivateFolder(const std::string &prefix) {
    std::string pattern = temporaryFolder() + "/" + prefix + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return {};
    return std::string(buffer.data());
}

}  // namespace velmor::engine

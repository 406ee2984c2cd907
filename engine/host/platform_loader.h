// Unpacks the embedded platform libraries into a private folder, loads and binds them.
//
// The libraries are written fresh at every start-up into a folder made with mkdtemp (mode 0700),
// so nothing another user placed in the shared temporary folder is ever loaded. The core is
// loaded first and globally: the other three name it (by its soname) as a dependency and are
// bound against that already loaded copy.
#pragma once

#include <array>
#include <string>

#include "embedded_platform.h"
#include "platform_api.h"

namespace velmor::engine {

class PlatformLoader {
public:
    PlatformLoader() = default;
    PlatformLoader(const PlatformLoader &) = delete;
    PlatformLoader &operator=(const PlatformLoader &) = delete;
    ~PlatformLoader() { unloadAll(); }

    // Writes `which` from the engine's resources as its file ("vlmA.tmp".."vlmD.tmp") in the
    // private folder (made on first use), loads it and binds its names into `tables`.
    // False on an empty resource, a file that cannot be written, a library that will not load
    // or a missing name; the library is then not kept loaded.
    bool load(PlatformResource which, Platform &tables);

    // Unloads the extended-formats, CD, tempo and core libraries, in that order, clears `tables`,
    // and deletes the files and the private folder.
    void unloadAll(Platform &tables);

    // The private folder ("" while none exists).
    const std::string &folder() const { return folder_; }

private:
    void unloadAll();
    bool writeLibraryFile(PlatformResource which, const std::string &path);

    std::string folder_;
    std::array<void *, 4> handles_{};
    std::array<std::string, 4> paths_{};
};

// The file name a platform library gets in the private folder.
const char *platformFileName(PlatformResource which);

}  // namespace velmor::engine

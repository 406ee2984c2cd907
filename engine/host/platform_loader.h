// Loads the embedded platform libraries and binds them.
//
// Each library is loaded fresh at every start-up from the engine's own bytes, kept where no
// other user can reach them (see LibraryImage), so nothing another user placed in a shared
// folder is ever loaded. The core is loaded first and globally: the other three name it (by its
// soname) as a dependency and are bound against that already loaded copy.
#pragma once

#include <array>
#include "embedded_platform.h"
#include "library_image.h"
#include "platform_api.h"

namespace velmor::engine {

class PlatformLoader {
public:
    PlatformLoader() = default;
    PlatformLoader(const PlatformLoader &) = delete;
    PlatformLoader &operator=(const PlatformLoader &) = delete;
    ~PlatformLoader() { unloadAll(); }

    // Loads `which` from the engine's resources (its file labelled "vlmA.tmp".."vlmD.tmp") and
    // binds its names into `tables`. False on an empty resource, nowhere safe to keep it, a
    // library that will not load or a missing name; the library is then not kept loaded.
    bool load(PlatformResource which, Platform &tables);

    // Unloads the extended-formats, CD, tempo and core libraries, in that order, and clears
    // `tables`.
    void unloadAll(Platform &tables);

private:
    void unloadAll();

    std::array<LibraryImage, 4> images_;
};

// The label of a platform library's file.
const char *platformFileName(PlatformResource which);

}  // namespace velmor::engine

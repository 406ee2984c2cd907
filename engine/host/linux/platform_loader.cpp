#include "platform_loader.h"

#include <dlfcn.h>

namespace velmor::engine {

namespace {

std::size_t slotOf(PlatformResource which) { return static_cast<std::size_t>(which); }

bool bindTables(PlatformResource which, void *library, Platform &tables) {
    switch (which) {
    case PlatformResource::Core: return bindPlatformCore(library, tables.core);
    case PlatformResource::Fx: return bindPlatformFx(library, tables.fx);
    case PlatformResource::Cd: return bindPlatformCd(library, tables.cd);
    case PlatformResource::Ext: return bindPlatformExt(library, tables.ext);
    }
    return false;
}

// The FFT library (a dependency of core and fx) keeps its planner's memory for as long as it is
// loaded; unloaded with the platform at djExit, that memory would be lost with it. Once loaded,
// it stays for the life of the process, as the platform's system libraries are meant to.
void keepFftLibraryLoaded() { dlopen("libfftw3f.so.3", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); }

}  // namespace

const char *platformFileName(PlatformResource which) {
    switch (which) {
    case PlatformResource::Core: return "vlmA.tmp";
    case PlatformResource::Fx: return "vlmB.tmp";
    case PlatformResource::Cd: return "vlmC.tmp";
    case PlatformResource::Ext: return "vlmD.tmp";
    }
    return "";
}

bool PlatformLoader::load(PlatformResource which, Platform &tables) {
    LibraryImage &image = images_[slotOf(which)];
    if (image.library()) return true;
    const bool global = which == PlatformResource::Core;
    if (!image.open(embeddedPlatformLibrary(which), platformFileName(which), global)) return false;
    if (!bindTables(which, image.library(), tables)) {
        image.close();
        return false;
    }
    keepFftLibraryLoaded();
    return true;
}

void PlatformLoader::unloadAll(Platform &tables) {
    tables = Platform{};
    unloadAll();
}

void PlatformLoader::unloadAll() {
    for (PlatformResource which : {PlatformResource::Ext, PlatformResource::Cd, PlatformResource::Fx, PlatformResource::Core})
        images_[slotOf(which)].close();
}

}  // namespace velmor::engine

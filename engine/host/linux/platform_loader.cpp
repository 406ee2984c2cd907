#include "platform_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "temp_folder.h"

namespace velmor::engine {

namespace {

std::size_t slotOf(PlatformResource which) { return static_cast<std::size_t>(which); }

bool writeAll(int fd, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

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

bool PlatformLoader::writeLibraryFile(PlatformResource which, const std::string &path) {
    const std::span<const std::byte> bytes = embeddedPlatformLibrary(which);
    if (bytes.empty()) return false;
    // O_EXCL: the folder is ours and new, so the file must not exist; never reuse one.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
    if (fd < 0) return false;
    const bool written = writeAll(fd, bytes);
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        unlink(path.c_str());
        return false;
    }
    return true;
}

bool PlatformLoader::load(PlatformResource which, Platform &tables) {
    const std::size_t slot = slotOf(which);
    if (handles_[slot]) return true;
    if (folder_.empty()) folder_ = makePrivateFolder("velmor-");
    if (folder_.empty()) return false;

    const std::string path = folder_ + "/" + platformFileName(which);
    if (!writeLibraryFile(which, path)) return false;
    paths_[slot] = path;

    const int mode = which == PlatformResource::Core ? (RTLD_NOW | RTLD_GLOBAL) : (RTLD_NOW | RTLD_LOCAL);
    void *library = dlopen(path.c_str(), mode);
    if (!library) return false;
    if (!bindTables(which, library, tables)) {
        dlclose(library);
        return false;
    }
    handles_[slot] = library;
    keepFftLibraryLoaded();
    return true;
}

void PlatformLoader::unloadAll(Platform &tables) {
    tables = Platform{};
    unloadAll();
}

void PlatformLoader::unloadAll() {
    for (PlatformResource which : {PlatformResource::Ext, PlatformResource::Cd, PlatformResource::Fx, PlatformResource::Core}) {
        void *&library = handles_[slotOf(which)];
        if (library) dlclose(library);
        library = nullptr;
    }
    for (std::string &path : paths_) {
        if (!path.empty()) unlink(path.c_str());
        path.clear();
    }
    if (!folder_.empty()) rmdir(folder_.c_str());
    folder_.clear();
}

}  // namespace velmor::engine

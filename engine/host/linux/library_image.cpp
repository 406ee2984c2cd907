#include "library_image.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "temp_folder.h"

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U  // newer kernels may refuse to run code from memory files not asking for it
#endif

namespace velmor::engine {

namespace {

bool writeAll(int fd, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// An anonymous memory file holding `bytes`, sealed so that nothing can change it any more;
// -1 when the system offers no such files.
int sealedMemoryFile(const char *name, std::span<const std::byte> bytes) {
    int fd = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (fd < 0 && errno == EINVAL) fd = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);  // older kernels
    if (fd < 0) return -1;
    const int seals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
    if (!writeAll(fd, bytes) || fcntl(fd, F_ADD_SEALS, seals) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A file holding `bytes` that no folder names any more: made in a new private folder under a
// safe temporary folder, then unlinked with its folder before it is written. -1 on failure.
int unlinkedPrivateFile(const char *name, std::span<const std::byte> bytes) {
    if (!isSafeParentFolder(temporaryFolder())) return -1;
    const std::string folder = makePrivateFolder("velmor-");
    if (folder.empty()) return -1;
    const std::string path = folder + "/" + name;
    // O_EXCL: the folder is new and ours, so the file cannot exist; never take over another.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
    unlink(path.c_str());
    rmdir(folder.c_str());
    if (fd >= 0 && !writeAll(fd, bytes)) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// True when a loaded object already goes by `path` (one that outlived its unloading): the
// dynamic loader would hand that object back instead of loading the file.
bool nameInUse(const std::string &path) {
    struct Search {
        const std::string &path;
        bool found = false;
    } search{path};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto &search = *static_cast<Search *>(data);
            search.found = info->dlpi_name && search.path == info->dlpi_name;
            return search.found ? 1 : 0;
        },
        &search);
    return search.found;
}

std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The names of the objects loaded in the process now.
std::set<std::string> loadedObjects() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *out) {
            if (info->dlpi_name && *info->dlpi_name) static_cast<std::set<std::string> *>(out)->insert(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

// Keeps the system libraries that came in with a platform library (every object new since
// `before` but the platform's own files) loaded for the life of the process. Only the platform is
// meant to be loaded afresh at each start-up: system libraries reloaded at every start-up leak
// what they never give back (thread-local keys, thread pools) until the process dies of it.
void keepSystemLibraries(const std::set<std::string> &before) {
    for (const std::string &name : loadedObjects()) {
        if (before.count(name) || name.rfind("/proc/self/fd/", 0) == 0) continue;
        // NOLOAD takes a reference to the loaded object only; NODELETE keeps it once that goes.
        if (void *kept = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(kept);
    }
}

}  // namespace

bool LibraryImage::open(std::span<const std::byte> bytes, const char *name, bool global, Source source) {
    close();
    if (bytes.empty()) return false;
    if (source == Source::MemoryFileFirst) {
        const int memory = sealedMemoryFile(name, bytes);
        if (memory >= 0 && load(memory, global)) return true;
    }
    const int file = unlinkedPrivateFile(name, bytes);
    return file >= 0 && load(file, global);
}

bool LibraryImage::load(int file, bool global) {
    while (nameInUse(descriptorPath(file))) {
        const int moved = fcntl(file, F_DUPFD_CLOEXEC, file + 1);
        ::close(file);
        if (moved < 0) return false;
        file = moved;
    }
    const std::set<std::string> before = loadedObjects();
    library_ = dlopen(descriptorPath(file).c_str(), RTLD_NOW | (global ? RTLD_GLOBAL : RTLD_LOCAL));
    if (!library_) {
        ::close(file);
        return false;
    }
    keepSystemLibraries(before);
    file_ = file;
    return true;
}

void LibraryImage::close() {
    if (library_) dlclose(library_);
    library_ = nullptr;
    if (file_ >= 0) ::close(file_);
    file_ = -1;
}

}  // namespace velmor::engine

// Loading a shared library from bytes held in memory, where no other user can swap it for their
// own before it is loaded.
//
// The bytes go into an anonymous memory file, sealed against any change, that the dynamic loader
// opens through /proc/self/fd. Where the system offers no such files, or refuses to run code from
// them, the bytes go into a file made in a new private folder (mode 0700) and unlinked, folder and
// all, before anything is written to it; it too is loaded through its descriptor, so nothing is
// left behind even when the process is killed. That folder is made only under a temporary folder
// no other user can change the entries of (see isSafeParentFolder). The system libraries a
// library brings in stay loaded for the life of the process; only the library itself goes.
#pragma once

#include <cstddef>
#include <span>

namespace velmor::engine {

class LibraryImage {
public:
    // Where the bytes may be kept; only tests ask for the private folder alone.
    enum class Source { MemoryFileFirst, PrivateFolderOnly };

    LibraryImage() = default;
    LibraryImage(const LibraryImage &) = delete;
    LibraryImage &operator=(const LibraryImage &) = delete;
    ~LibraryImage() { close(); }

    // Loads `bytes` as a library (`name` labels its file; `global` makes its names available to
    // libraries loaded later). False when it cannot be kept anywhere safe or will not load;
    // nothing is then kept.
    bool open(std::span<const std::byte> bytes, const char *name, bool global,
              Source source = Source::MemoryFileFirst);

    // Unloads the library and closes its file.
    void close();

    // The loaded library's handle (null while none is loaded).
    void *library() const { return library_; }

private:
    bool load(int file, bool global);

    void *library_ = nullptr;
    int file_ = -1;  // held while the library is loaded, so its /proc/self/fd name stays its own
};

}  // namespace velmor::engine

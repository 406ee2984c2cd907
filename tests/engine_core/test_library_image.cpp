// Loading a platform library from the engine's own bytes: from a sealed memory file, or, where
// none can be made, from an unlinked file in a private folder under a folder no other user can
// change.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "embedded_platform.h"
#include "fixtures.h"
#include "library_image.h"

namespace velmor::test {
namespace {

using engine::LibraryImage;
using std::filesystem::perms;

// The file a loaded library's function came from, as the loader opened it and what that names.
std::pair<std::string, std::string> fileOf(void *library, const char *function) {
    Dl_info info{};
    // dladdr maps the function's address back to the file name the loader recorded. If the lookup
    // fails, both strings come back empty.
    if (dladdr(dlsym(library, function), &info) == 0) return {};
    char target[256] = {};
    // For a library loaded through a descriptor the name is a /proc/self/fd path, and readlink
    // gives what that descriptor names. The target stays empty if readlink fails.
    const ssize_t length = readlink(info.dli_fname, target, sizeof target - 1);
    return {info.dli_fname, length > 0 ? std::string(target, static_cast<std::size_t>(length)) : ""};
}

// Counts what a folder holds, to show that loading leaves no file behind.
std::size_t entries(const std::filesystem::path &folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

class LibraryImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test points TMPDIR at its own folders, so the caller's value is kept here and put
        // back, or unset, in TearDown.
        savedTmp_ = getenv("TMPDIR") ? getenv("TMPDIR") : "";
        // Every test loads this embedded core library, so an empty one fails the test here.
        ASSERT_FALSE(core().empty());
    }
    void TearDown() override {
        if (savedTmp_.empty()) unsetenv("TMPDIR");
        else setenv("TMPDIR", savedTmp_.c_str(), 1);
    }
    static std::span<const std::byte> core() { return engine::embeddedPlatformLibrary(engine::PlatformResource::Core); }
    std::filesystem::path makeFolder(const std::string &name, perms permissions) {
        const auto folder = files / name;
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, permissions);
        return folder;
    }

    TempDir files;
    std::string savedTmp_;
};

TEST_F(LibraryImageTest, MemoryFileIsSealedNamesNoFolderAndClosesWithTheLibrary) {
    setenv("TMPDIR", makeFolder("tmp", perms::owner_all).c_str(), 1);
    LibraryImage image;
    ASSERT_TRUE(image.open(core(), "vlmA.tmp", false));
    const auto [path, target] = fileOf(image.library(), "BASS_Init");
    // Only a library loaded from an open descriptor has a path of this form.
    ASSERT_EQ(path.rfind("/proc/self/fd/", 0), 0u) << path;
    EXPECT_EQ(target, "/memfd:vlmA.tmp (deleted)");
    const int fd = std::stoi(path.substr(std::string("/proc/self/fd/").size()));
    // The write seal stops the bytes from changing, and the seal-seal stops further seals from
    // being added or removed.
    EXPECT_EQ(fcntl(fd, F_GET_SEALS) & (F_SEAL_WRITE | F_SEAL_SEAL), F_SEAL_WRITE | F_SEAL_SEAL);
    // The memory file leaves nothing in TMPDIR.
    EXPECT_EQ(entries(files / "tmp"), 0u);
    image.close();
    EXPECT_EQ(image.library(), nullptr);
    // F_GETFD returns -1 on a closed descriptor, which shows the memory file was closed together
    // with the library.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

// The folder that TMPDIR names and every folder above it must be writable by no other user, unless
// the sticky bit limits deletion to the owner.
TEST_F(LibraryImageTest, PrivateFolderIsUsedOnlyUnderFoldersNoOtherUserCanChange) {
    // The test's own folder is this user's (0700) under the system's sticky temporary folder.
    struct Case {
        const char *name;
        const char *folder;
        perms permissions;
        bool loads;
    };
    const Case cases[] = {
        {"own and closed", "own", perms::owner_all, true},
        {"sticky and open to all", "sticky", perms::all | perms::sticky_bit, true},
        {"open to all", "open", perms::all, false},
        {"open to the group", "group", perms::owner_all | perms::group_all, false},
        {"own, under a folder open to all", "open/own", perms::owner_all, false},
    };
    // The parent of "open/own" is made open to all first. Otherwise create_directories would make
    // it with default permissions, and the last case would not test an open parent.
    makeFolder("open", perms::all);
    for (const Case &c : cases) {
        const auto folder = makeFolder(c.folder, c.permissions);
        setenv("TMPDIR", folder.c_str(), 1);
        LibraryImage image;
        EXPECT_EQ(image.open(core(), "vlmA.tmp", false, LibraryImage::Source::PrivateFolderOnly), c.loads) << c.name;
        // The file is unlinked right after it is loaded, so the folder is empty even while the
        // library stays in use.
        EXPECT_EQ(entries(folder), 0u) << c.name << ": nothing is left in the folder, even while loaded";
        if (c.loads) {
            const auto [path, target] = fileOf(image.library(), "BASS_Init");
            EXPECT_EQ(path.rfind("/proc/self/fd/", 0), 0u) << c.name;
            // The loaded file sits in a velmor-prefixed subfolder of TMPDIR, and its name shows it
            // as deleted.
            EXPECT_EQ(target.rfind(folder.string() + "/velmor-", 0), 0u) << c.name << ": " << target;
            EXPECT_NE(target.find("/vlmA.tmp (deleted)"), std::string::npos) << c.name << ": " << target;
        }
    }
    // A TMPDIR naming a folder that does not exist is refused instead of being created.
    setenv("TMPDIR", (files / "missing").c_str(), 1);
    LibraryImage image;
    EXPECT_FALSE(image.open(core(), "vlmA.tmp", false, LibraryImage::Source::PrivateFolderOnly));
}

TEST_F(LibraryImageTest, ALibraryThatOutlivedItsUnloadingIsNotHandedBackForTheNextLoad) {
    setenv("TMPDIR", makeFolder("tmp", perms::owner_all).c_str(), 1);
    LibraryImage image;
    ASSERT_TRUE(image.open(core(), "vlmA.tmp", false));
    const std::string firstPath = fileOf(image.library(), "BASS_Init").first;
    // Someone in the process keeps it loaded; its descriptor number is free again once closed.
    ASSERT_NE(dlopen(firstPath.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE), nullptr);
    void *const first = dlsym(image.library(), "BASS_Init");
    image.close();

    ASSERT_TRUE(image.open(core(), "vlmA.tmp", false));
    const auto [path, target] = fileOf(image.library(), "BASS_Init");
    // A different address for the same function shows a new mapping, not the library that stayed
    // loaded.
    EXPECT_NE(dlsym(image.library(), "BASS_Init"), first) << "a fresh copy";
    EXPECT_NE(path, firstPath);
    EXPECT_EQ(target, "/memfd:vlmA.tmp (deleted)");
}

}  // namespace
}  // namespace velmor::test

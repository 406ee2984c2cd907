// The engine loads the core with dlopen and unloads it at shutdown, possibly more than once
// per process: every thread of the library must be gone when dlclose returns.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "fixtures.h"
#include "signal.h"
#include "velmor/platform.h"

namespace velmor::test {
namespace {

template <class F>
F bind(void *library, const char *name) {
    return reinterpret_cast<F>(dlsym(library, name));
}

int threadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

TEST(Unload, PlayingThenUnloadingLeavesNoThreadBehindTwice) {
    setenv("VELMOR_VIRTUAL_OUTPUTS", "null", 1);
    constexpr int kNullDevice = 1;
    const int before = threadCount();
    for (int round = 0; round < 2; ++round) {
        void *library = dlopen(VP_CORE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto init = bind<VpBool (*)(int32_t, uint32_t, uint32_t, void *, void *)>(library, "BASS_Init");
        auto create = bind<VpHandle (*)(VpBool, const void *, uint64_t, uint64_t, uint32_t)>(library, "BASS_StreamCreateFile");
        auto play = bind<VpBool (*)(VpHandle, VpBool)>(library, "BASS_ChannelPlay");
        auto position = bind<uint64_t (*)(VpHandle)>(library, "BASS_ChannelGetPosition");
        auto data = bind<uint32_t (*)(VpHandle, void *, uint32_t)>(library, "BASS_ChannelGetData");
        auto freeDevice = bind<VpBool (*)()>(library, "BASS_Free");
        ASSERT_TRUE(init && create && play && position && data && freeDevice);
        ASSERT_TRUE(init(kNullDevice, 44100, 0, nullptr, nullptr));
        TempDir dir;
        ASSERT_TRUE(writeAudio(dir / "tone.wav", sine(440, 1.0), FileFormat::Wav16));
        const VpHandle stream = create(0, (dir / "tone.wav").c_str(), 0, 0, 0);
        ASSERT_NE(stream, 0u);
        ASSERT_TRUE(play(stream, 0));
        ASSERT_TRUE(waitUntil([&] { return position(stream) > 4 * 4410; }));
        std::vector<float> bins(1024);
        EXPECT_EQ(data(stream, bins.data(), VP_DATA_FFT2048), 4096u);
        // The stream is left for the unload to free, as an engine that forgot it would.
        EXPECT_TRUE(freeDevice());
        ASSERT_EQ(dlclose(library), 0);
        // Really unloaded: nothing (a thread-local destructor, say) keeps it in memory.
        EXPECT_EQ(dlopen(VP_CORE_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
    }
    // ALSA and its plug-ins may keep helper threads of their own; ours (decoder, notifier, clocks)
    // are gone.
    EXPECT_LE(threadCount(), before + 1);
}

}  // namespace
}  // namespace velmor::test

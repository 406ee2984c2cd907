// What the engine's host-side tests share: a private temporary folder and virtual outputs set
// up before djInit, an event recorder, and a look at the platform the engine loaded.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dj_api.h"
#include "fixtures.h"
#include "signal.h"
#include "velmor/platform.h"

namespace velmor::test {

// One recorded engine event, with the thread it arrived on.
struct RecordedEvent {
    int16_t number;
    int32_t event;
    int32_t data;
    std::thread::id thread;
};

// Records every event the engine raises. One instance per test process at a time.
class EventRecorder {
public:
    EventRecorder() {
        current() = this;
        djSetEventsCallback(&EventRecorder::callback);
    }
    ~EventRecorder() {
        djSetEventsCallback(nullptr);
        current() = nullptr;
    }

    std::vector<RecordedEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    int count(int32_t event) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const RecordedEvent &e : events_) n += e.event == event ? 1 : 0;
        return n;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

private:
    static EventRecorder *&current() {
        static EventRecorder *recorder = nullptr;
        return recorder;
    }
    static void callback(int16_t number, int32_t event, int32_t data) {
        if (EventRecorder *recorder = current()) {
            std::lock_guard lock(recorder->mutex_);
            recorder->events_.push_back({number, event, data, std::this_thread::get_id()});
        }
    }

    mutable std::mutex mutex_;
    std::vector<RecordedEvent> events_;
};

// Starts the engine with its outputs and adds player 0 on the first one: the player's number, or
// -1 when the engine did not start.
inline int16_t startEngineWithPlayer() {
    if (djInit(1) != 1) return -1;
    djInitOutputs(0, 500);
    return djAddPlayer(0);
}

// A private temporary folder (as TMPDIR, for anything the engine would keep there), a private
// runtime folder (for the start-up lock) and two virtual outputs: a WAV writer and a null device.
// The environment is restored when the host goes. Automatic BPM detection is off meanwhile, so
// no detection worker (its thread, its decoding stream, its event) runs behind a test's back;
// tests of the detection switch it on.
class EngineHost {
public:
    EngineHost() : savedTmp_(getenvOrEmpty("TMPDIR")), savedRuntime_(getenvOrEmpty("XDG_RUNTIME_DIR")) {
        tmp_ = files_.path() / "tmp";
        runtime_ = files_.path() / "runtime";
        std::filesystem::create_directory(tmp_);
        std::filesystem::create_directory(runtime_);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        setenv("TMPDIR", tmp_.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        const std::string outputs = "wav:" + (files_.path() / "out.wav").string() + ";null";
        setenv("VELMOR_VIRTUAL_OUTPUTS", outputs.c_str(), 1);
        djSetAutomaticBPM(0);
    }
    ~EngineHost() {
        djSetAutomaticBPM(1);
        restore("TMPDIR", savedTmp_);
        restore("XDG_RUNTIME_DIR", savedRuntime_);
    }
    EngineHost(const EngineHost &) = delete;
    EngineHost &operator=(const EngineHost &) = delete;

    const std::filesystem::path &engineTemp() const { return tmp_; }
    const std::filesystem::path &runtimeFolder() const { return runtime_; }
    std::filesystem::path file(const std::string &name) const { return files_.path() / name; }
    std::filesystem::path wavOutput() const { return files_.path() / "out.wav"; }

    // Entries in the engine's temporary folder.
    static std::size_t entries(const std::filesystem::path &folder) {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder)) ++n;
        return n;
    }

private:
    static std::string getenvOrEmpty(const char *name) {
        const char *value = getenv(name);
        return value ? value : "";
    }
    static void restore(const char *name, const std::string &value) {
        if (value.empty()) unsetenv(name);
        else setenv(name, value.c_str(), 1);
    }

    std::string savedTmp_;
    std::string savedRuntime_;
    TempDir files_;
    std::filesystem::path tmp_;
    std::filesystem::path runtime_;
};

// A platform function, looked up in the platform the engine loaded; null while none is loaded.
// The lookup goes through a handle of each loaded library, never the global scope: a global
// lookup ties the library it finds to the test program, which then keeps it loaded after
// djExit, and the next djInit's fresh platform would run beside the old one.
template <typename Function>
Function platformFunction(const char *name) {
    std::vector<std::string> libraries;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *names) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string> *>(names)->emplace_back(info->dlpi_name);
            return 0;
        },
        &libraries);
    for (const std::string &library : libraries) {
        void *handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!handle) continue;
        void *found = dlsym(handle, name);
        dlclose(handle);
        if (found) return reinterpret_cast<Function>(found);
    }
    return nullptr;
}

// Live platform channels (the platform's own count), or -1 when the engine is not running.
inline int64_t platformChannelCount() {
    using Count = uint32_t (*)();
    const Count count = platformFunction<Count>("VP_GetChannelCount");
    return count ? static_cast<int64_t>(count()) : -1;
}

// True once the platform's channel count is `expected` (the platform may free a channel's parts
// a moment after the call that released it).
inline bool channelsSettleAt(int64_t expected) {
    return waitUntil([&] { return platformChannelCount() == expected; }, std::chrono::seconds(3));
}

inline std::size_t threadCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

inline std::size_t openFileCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// A test with the engine started and one player on the first virtual output (the WAV writer);
// the engine stops after each test.
class OnePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(djInit(1), 1);
        djInitOutputs(0, 200);
        player = djAddPlayer(0);
        ASSERT_GE(player, 0);
    }
    void TearDown() override { djExit(); }

    EngineHost host;
    EventRecorder events;
    int16_t player = -1;
};

}  // namespace velmor::test

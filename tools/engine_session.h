// One run of the engine for one command: started on construction, shut down on destruction.
//
// Thread contract: the session is made and used on the command's thread. The engine raises
// events on its own threads; they reach the session only through SoundEndWatch, which is
// guarded by its own mutex, and LevelWatch, whose members are atomics. One session per process at a time (the engine is process-wide).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "dj_api.h"

namespace velmor::vlm {

// Sets an environment variable for the life of the object and puts the old value back after.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string &value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Waits for event 0 (sound finished) of one player.
class SoundEndWatch {
public:
    void watch(int16_t player);
    // Called from the engine's event threads.
    void onEvent(int16_t number, int32_t event);
    // Waits until the sound ends (true) or `interrupted` turns true (false), checking the flag
    // every `poll`: a signal handler can set the flag but cannot wake a condition variable.
    bool wait(const std::atomic<bool> &interrupted, std::chrono::milliseconds poll = std::chrono::milliseconds(20));

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    int16_t player_ = -1;  // guarded by mutex_
    bool finished_ = false;  // guarded by mutex_
};

// Waits for the end of one player's internet load (event 13) and keeps whether it connected.
class NetLoadWatch {
public:
    void watch(int16_t player);
    // Called from the engine's event threads.
    void onEvent(int16_t number, int32_t event, int32_t data);
    // Waits until the loader has finished (true) or `interrupted` turns true (false), checking
    // the flag every `poll`. Afterwards result() is 0 when the stream connected, else the
    // loader's result code.
    bool wait(const std::atomic<bool> &interrupted, std::chrono::milliseconds poll = std::chrono::milliseconds(20));
    int32_t result();

private:
    std::mutex mutex_;
    std::condition_variable done_;
    int16_t player_ = -1;    // guarded by mutex_
    bool finished_ = false;  // guarded by mutex_
    int32_t result_ = 0;     // guarded by mutex_
};

// Keeps the latest level event (left | right << 16) of one recorder.
class LevelWatch {
public:
    void watch(int16_t recorder) { recorder_.store(recorder); }
    // Called from the engine's event threads.
    void onEvent(int16_t number, int32_t event, int32_t data);
    // The latest level, and how many level events have arrived.
    int32_t level() const { return level_.load(); }
    uint64_t count() const { return count_.load(); }

private:
    std::atomic<int16_t> recorder_{-1};
    std::atomic<int32_t> level_{0};
    std::atomic<uint64_t> count_{0};
};

// Waits for one event of one player (the BPM result, the end of an export) and keeps its data.
class PlayerEventWatch {
public:
    explicit PlayerEventWatch(int32_t event) : event_(event) {}
    void watch(int16_t player);
    // Called from the engine's event threads.
    void onEvent(int16_t number, int32_t event, int32_t data);
    // The event's data, or nullopt after `timeout`.
    std::optional<int32_t> wait(std::chrono::milliseconds timeout);
    // The event's data, or nullopt once `interrupted` turns true (checked every `poll`).
    std::optional<int32_t> wait(const std::atomic<bool> &interrupted,
                                std::chrono::milliseconds poll = std::chrono::milliseconds(20));

private:
    const int32_t event_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    int16_t player_ = -1;               // guarded by mutex_
    std::optional<int32_t> data_;       // guarded by mutex_
};

class EngineSession {
public:
    // virtualOutputs: the VELMOR_VIRTUAL_OUTPUTS list for this run, or nullopt to keep the
    // environment's own.
    explicit EngineSession(std::optional<std::string> virtualOutputs = std::nullopt);
    ~EngineSession();
    EngineSession(const EngineSession &) = delete;
    EngineSession &operator=(const EngineSession &) = delete;

    // False when the engine could not start (the audio platform could not be loaded).
    bool started() const { return started_; }
    SoundEndWatch &soundEnd() { return soundEnd_; }
    NetLoadWatch &netLoad() { return netLoad_; }
    LevelWatch &levels() { return levels_; }
    // DJ_EVENT_BPM's data: whole BPM + hundredths * 65536, 0 none.
    PlayerEventWatch &bpm() { return bpm_; }
    // DJ_EVENT_EXPORT_FINISHED's data: the export's result code.
    PlayerEventWatch &exported() { return exported_; }

private:
    static void eventsCallback(int16_t number, int32_t event, int32_t data);

    std::optional<ScopedEnvironment> outputs_;
    SoundEndWatch soundEnd_;
    NetLoadWatch netLoad_;
    LevelWatch levels_;
    PlayerEventWatch bpm_{DJ_EVENT_BPM};
    PlayerEventWatch exported_{DJ_EVENT_EXPORT_FINISHED};
    bool started_ = false;
};

}  // namespace velmor::vlm

// An initialised output device: its back-end stream and its mixer.
//
// Thread contract: the stream operations (start, pause, stop, restore, failure checks) are
// serialised by `streamMutex_`; the render callback only touches the mixer. A failed output (its
// server went away) stays failed until `restore` opens it again; the mixer, and every channel
// attached to it, lives on across that.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "backends/backend.h"
#include "mixer.h"
#include "velmor/platform.h"

namespace velmor::platform {

class Device {
public:
    // Opens and starts the output; null with `*error` set on failure.
    static std::shared_ptr<Device> open(int number, const DeviceEntry &entry, uint32_t rate, uint32_t flags,
                                        int32_t *error);
    ~Device();
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    int number() const { return number_; }
    Mixer &mixer() { return mixer_; }
    uint32_t rate() const { return mixer_.rate(); }
    // The most frames the output renders in one go, back to back (at least a block).
    uint32_t burstFrames() const { return burstFrames_.load(std::memory_order_relaxed); }

    // Starts the output; a failed one is opened again first.
    bool start();
    bool pause();
    // Stops the output for good; no render call runs afterwards.
    void stop();
    void fillInfo(VpDeviceInfo *info);

    // Whether the output has failed (and renders no more).
    bool failed();
    // True once for each failure: the caller then deals with its channels. Held while it does,
    // so that a restore waits for it.
    std::unique_lock<std::mutex> takeFailure();
    // Opens a failed output again (the server is back) and starts it; true when the output
    // works (also when it had not failed).
    bool restore();

private:
    static void renderCallback(void *device, float *out, uint32_t frames);
    static bool readyCallback(void *device, uint32_t frames);
    static void unheardCallback(void *device, uint64_t frames);

    Device(int number, const DeviceEntry &entry, uint32_t rate, uint32_t flags);
    bool openStream(int32_t *error);

    const int number_;
    const DeviceEntry entry_;
    const uint32_t flags_;
    const BackendOps &ops_;
    Mixer mixer_;
    OutputFormat format_;
    std::mutex failureMutex_;  // held while a failure is dealt with; taken before streamMutex_
    std::mutex streamMutex_;   // guards stream_, timing_ and failureTaken_
    BackendStream *stream_ = nullptr;
    OutputTiming timing_;
    std::atomic<uint32_t> burstFrames_{0};
    bool failureTaken_ = false;
};

}  // namespace velmor::platform

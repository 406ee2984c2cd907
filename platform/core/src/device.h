// An initialised output device: its back-end stream and its mixer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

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

    bool start();
    bool pause();
    // Stops the output for good; no render call runs afterwards.
    void stop();
    void fillInfo(VpDeviceInfo *info) const;

private:
    static void renderCallback(void *device, float *out, uint32_t frames);
    static bool readyCallback(void *device, uint32_t frames);

    Device(int number, const DeviceEntry &entry, uint32_t rate, uint32_t flags);

    const int number_;
    const DeviceEntry entry_;
    const uint32_t flags_;
    const BackendOps &ops_;
    Mixer mixer_;
    BackendStream *stream_ = nullptr;
    OutputTiming timing_;
};

}  // namespace velmor::platform

// Devices, configuration and error codes.
#include <chrono>
#include <mutex>

#include "config.h"
#include "device.h"
#include "device_catalog.h"
#include "exports/lookup.h"
#include "pending_opens.h"

using namespace velmor::platform;

extern "C" {

// Reads the calling thread's code without clearing it.
VP_EXPORT uint32_t BASS_ErrorGetCode(void) { return static_cast<uint32_t>(lastError()); }

VP_EXPORT const char *BASS_GetDeviceDescription(uint32_t device) {
    return guarded<const char *>(nullptr, [&]() -> const char * {
        const auto &catalog = deviceCatalog();
        if (device >= catalog.size()) return fail<const char *>(VP_ERROR_DEVICE, nullptr);
        return succeed(catalog[device].description.c_str());
    });
}

VP_EXPORT VpBool BASS_Init(int32_t device, uint32_t freq, uint32_t flags, void *, void *) {
    return guarded<VpBool>(0, [&] {
        // The runtime threads are started before any device is opened.
        runtime().ensureThreads();
        const int32_t error = runtime().devices.init(device, freq, flags);
        return error == VP_OK ? succeed<VpBool>(1) : fail<VpBool>(error, 0);
    });
}

VP_EXPORT VpBool BASS_Free(void) {
    return guarded<VpBool>(0, [] {
        const int device = runtime().devices.current();
        pendingOpens().cancel(device);  // URL streams still connecting for it give up
        // Freeing fails with VP_ERROR_INIT when the current device cannot be freed.
        if (!runtime().freeDevice(device)) return fail<VpBool>(VP_ERROR_INIT, 0);
        return succeed<VpBool>(1);
    });
}

VP_EXPORT VpBool BASS_SetDevice(uint32_t device) {
    return guarded<VpBool>(0, [&] {
        // Values above 0x7FFFFFFF would turn negative as int, so they are refused as bad devices.
        const int32_t error = device > 0x7FFFFFFFu ? VP_ERROR_DEVICE : runtime().devices.select(static_cast<int>(device));
        return error == VP_OK ? succeed<VpBool>(1) : fail<VpBool>(error, 0);
    });
}

VP_EXPORT uint32_t BASS_GetDevice(void) {
    return guarded<uint32_t>(kAllOnes32, [] {
        auto device = currentDevice();
        return device ? succeed(static_cast<uint32_t>(device->number())) : kAllOnes32;
    });
}

VP_EXPORT VpBool BASS_GetInfo(VpDeviceInfo *info) {
    return guarded<VpBool>(0, [&] {
        if (!info) return fail<VpBool>(VP_ERROR_ILLPARAM, 0);
        auto device = currentDevice();
        if (!device) return VpBool{0};
        device->fillInfo(info);
        return succeed<VpBool>(1);
    });
}

VP_EXPORT uint32_t BASS_SetConfig(uint32_t option, uint32_t value) {
    return guarded<uint32_t>(kAllOnes32, [&] {
        uint32_t now = 0;
        // The option must exist before it is written; unknown options fail with VP_ERROR_ILLTYPE,
        // refused values with VP_ERROR_ILLPARAM.
        if (!configOption(option, &now)) return fail(VP_ERROR_ILLTYPE, kAllOnes32);
        if (!setConfigOption(option, value)) return fail(VP_ERROR_ILLPARAM, kAllOnes32);
        // Read back after setting, so the result is the value stored, which may differ from the
        // one asked for.
        configOption(option, &now);
        return succeed(now);
    });
}

VP_EXPORT uint32_t BASS_GetConfig(uint32_t option) {
    return guarded<uint32_t>(kAllOnes32, [&] {
        uint32_t value = 0;
        if (!configOption(option, &value)) return fail(VP_ERROR_ILLTYPE, kAllOnes32);
        return succeed(value);
    });
}

VP_EXPORT VpBool BASS_SetVolume(uint32_t volume) {
    return guarded<VpBool>(0, [&] {
        // 0..100 becomes a master gain of 0..1, e.g. 50 gives 0.5.
        if (volume > 100) return fail<VpBool>(VP_ERROR_ILLPARAM, 0);
        auto device = currentDevice();
        if (!device) return VpBool{0};
        device->mixer().setMasterGain(static_cast<float>(volume) / 100.0f);
        return succeed<VpBool>(1);
    });
}

// Share of one core spent mixing, in percent, since the previous call.
VP_EXPORT float BASS_GetCPU(void) {
    return guarded<float>(0.0f, [] {
        // These statics are shared by every caller, so each call measures from the previous call
        // on any thread.
        static std::mutex mutex;
        static auto lastTime = std::chrono::steady_clock::now();
        static uint64_t lastBusy = 0;
        uint64_t busy = 0;
        // Busy time is summed over all devices before the lock is taken.
        for (const auto &device : runtime().devices.all()) busy += device->mixer().busyNanoseconds();
        std::lock_guard lock(mutex);
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double, std::nano>(now - lastTime).count();
        // If the total fell since the last call, e.g. a device was freed, the interval counts as
        // no time spent.
        const double spent = busy >= lastBusy ? static_cast<double>(busy - lastBusy) : 0.0;
        lastTime = now;
        lastBusy = busy;
        // e.g. 5 ms busy over 100 ms elapsed gives 5 percent.
        return succeed(elapsed > 0 ? static_cast<float>(100.0 * spent / elapsed) : 0.0f);
    });
}

VP_EXPORT VpBool BASS_Pause(void) {
    return guarded<VpBool>(0, [] {
        auto device = currentDevice();
        if (!device) return VpBool{0};
        // A failed pause reports VP_ERROR_UNKNOWN, while a failed start reports VP_ERROR_START.
        return device->pause() ? succeed<VpBool>(1) : fail<VpBool>(VP_ERROR_UNKNOWN, 0);
    });
}

VP_EXPORT VpBool BASS_Start(void) {
    return guarded<VpBool>(0, [] {
        auto device = currentDevice();
        if (!device) return VpBool{0};
        return device->start() ? succeed<VpBool>(1) : fail<VpBool>(VP_ERROR_START, 0);
    });
}

VP_EXPORT uint32_t VP_GetChannelCount(void) {
    // Counts every channel in the table, on all devices and decoding ones alike.
    return guarded<uint32_t>(0, [] { return static_cast<uint32_t>(runtime().channels.size()); });
}

}  // extern "C"

// The initialised devices, by number, and each thread's current device.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "device.h"

namespace velmor::platform {

class DeviceTable {
public:
    // Initialises `number` (-1: the first output after "no sound", or "no sound" without one).
    // Returns VP_OK or a VP_ERROR_* code; on success the device becomes the thread's current one.
    int32_t init(int number, uint32_t rate, uint32_t flags);
    // Removes the device from the table (the caller frees its channels and drops it).
    std::shared_ptr<Device> remove(int number);
    std::shared_ptr<Device> find(int number);
    std::vector<std::shared_ptr<Device>> all();
    // Stops every device and empties the table (library unload).
    void clear();

    // The calling thread's current device number (the last one initialised or selected,
    // by any thread, until this thread selects its own).
    int current() const;
    int32_t select(int number);

private:
    std::mutex mutex_;  // guards devices_
    std::vector<std::shared_ptr<Device>> devices_;
};

}  // namespace velmor::platform

/*
 * Keeps a table of opened devices indexed by catalog number, guarded by one mutex, and tracks a
 * current device per thread with a process-wide fallback. init opens a catalog entry into an empty
 * slot, remove and clear take devices out, and find and all hand out shared pointers that keep a
 * device alive after it leaves the table. Initialising or selecting a device updates both the
 * calling thread's choice and the shared last choice.
 */
#include "device_table.h"

#include <atomic>

#include "device_catalog.h"

namespace velmor::platform {

namespace {
std::atomic<int> lastSelected{0};
// -1 means this thread has never initialised or selected a device, so current() falls back to
// lastSelected.
thread_local int threadSelected = -1;
}  // namespace

int32_t DeviceTable::init(int number, uint32_t rate, uint32_t flags) {
    const auto &catalog = deviceCatalog();
    if (number == -1) number = catalog.size() > 1 ? 1 : 0;
    if (number < 0 || static_cast<size_t>(number) >= catalog.size()) return VP_ERROR_DEVICE;
    if (rate == 0) rate = 44100;
    if (rate < 8000 || rate > 192000) return VP_ERROR_FORMAT;
    std::lock_guard lock(mutex_);
    // The table grows to the catalog's size on first use, and again after clear() has emptied it.
    if (devices_.size() < catalog.size()) devices_.resize(catalog.size());
    if (devices_[static_cast<size_t>(number)]) return VP_ERROR_ALREADY;
    // Returned as is if open returns null without writing its own code.
    int32_t error = VP_ERROR_DRIVER;
    auto device = Device::open(number, catalog[static_cast<size_t>(number)], rate, flags, &error);
    if (!device) return error;
    devices_[static_cast<size_t>(number)] = std::move(device);
    threadSelected = number;
    lastSelected.store(number);
    return VP_OK;
}

std::shared_ptr<Device> DeviceTable::remove(int number) {
    std::lock_guard lock(mutex_);
    if (number < 0 || static_cast<size_t>(number) >= devices_.size()) return nullptr;
    // Moving out leaves the slot empty, so the same number can be initialised again.
    return std::move(devices_[static_cast<size_t>(number)]);
}

std::shared_ptr<Device> DeviceTable::find(int number) {
    std::lock_guard lock(mutex_);
    if (number < 0 || static_cast<size_t>(number) >= devices_.size()) return nullptr;
    return devices_[static_cast<size_t>(number)];
}

std::vector<std::shared_ptr<Device>> DeviceTable::all() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Device>> list;
    for (const auto &d : devices_)
        if (d) list.push_back(d);
    return list;
}

void DeviceTable::clear() {
    std::vector<std::shared_ptr<Device>> list;
    {
        std::lock_guard lock(mutex_);
        list.swap(devices_);
    }
    // Devices are stopped after the lock is released, so find or init on another thread is not
    // held up by stop.
    for (const auto &d : list)
        if (d) d->stop();
}

int DeviceTable::current() const { return threadSelected >= 0 ? threadSelected : lastSelected.load(); }

int32_t DeviceTable::select(int number) {
    const auto &catalog = deviceCatalog();
    if (number < 0 || static_cast<size_t>(number) >= catalog.size()) return VP_ERROR_DEVICE;
    // A number inside the catalog that has not been initialised gives VP_ERROR_INIT rather than
    // VP_ERROR_DEVICE.
    if (!find(number)) return VP_ERROR_INIT;
    threadSelected = number;
    lastSelected.store(number);
    return VP_OK;
}

}  // namespace velmor::platform

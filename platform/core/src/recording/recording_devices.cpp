/*
 * Keeps the initialised devices, indexed by catalog number, and the running recordings, both
 * guarded by mutex_. init() and select() set the calling thread's current device, which the line
 * calls and start() then use. Freeing and clearing remove recordings under the lock but stop them
 * after releasing it, because stopping joins a thread. start() opens its stream without the lock
 * and checks the device again before adding the recording.
 */
#include "recording/recording_devices.h"

#include <algorithm>
#include <atomic>

#include "runtime.h"

namespace velmor::platform {

namespace {
// The current device as the output devices keep theirs: the last one initialised or selected by
// any thread, until this thread selects its own.
std::atomic<int> lastSelected{-1};
// This thread's own choice; it stays -1 until the thread calls init or select, and until then
// lastSelected applies.
thread_local int threadSelected = -1;

int currentNumber() { return threadSelected >= 0 ? threadSelected : lastSelected.load(); }

void makeCurrent(int number) {
    threadSelected = number;
    lastSelected.store(number);
}

void stopAll(const std::vector<std::shared_ptr<Recording>> &list) {
    for (const auto &recording : list) recording->stop();
}
}  // namespace

int32_t RecordingDevices::init(int number) {
    const auto &catalog = captureCatalog();
    // -1 picks device 0. With an empty catalog it stays -1 and fails with VP_ERROR_DEVICE.
    if (number == -1 && !catalog.empty()) number = 0;
    if (number < 0 || static_cast<size_t>(number) >= catalog.size()) return VP_ERROR_DEVICE;
    std::lock_guard lock(mutex_);
    // The table grows to the catalog's size on first use. The catalog never changes, so the table
    // only shrinks in clear().
    if (devices_.size() < catalog.size()) devices_.resize(catalog.size());
    auto &slot = devices_[static_cast<size_t>(number)];
    if (slot) return VP_ERROR_ALREADY;
    // openInputLines runs under the lock and always returns a set of lines (a stored line when
    // nothing else works), so later line calls need not check lines for null.
    slot = std::make_unique<Device>(Device{number, openInputLines(catalog[static_cast<size_t>(number)])});
    makeCurrent(number);
    return VP_OK;
}

int32_t RecordingDevices::select(int number) {
    if (number < 0 || static_cast<size_t>(number) >= captureCatalog().size()) return VP_ERROR_DEVICE;
    std::lock_guard lock(mutex_);
    // A number that is in the catalog but not initialised gives VP_ERROR_INIT rather than
    // VP_ERROR_DEVICE.
    if (static_cast<size_t>(number) >= devices_.size() || !devices_[static_cast<size_t>(number)]) return VP_ERROR_INIT;
    makeCurrent(number);
    return VP_OK;
}

int32_t RecordingDevices::freeCurrent() {
    std::vector<std::shared_ptr<Recording>> ending;
    {
        std::lock_guard lock(mutex_);
        Device *device = currentLocked();
        if (!device) return VP_ERROR_INIT;
        const int number = device->number;
        auto onDevice = [number](const auto &r) { return r->device() == number; };
        std::copy_if(recordings_.begin(), recordings_.end(), std::back_inserter(ending), onDevice);
        std::erase_if(recordings_, onDevice);
        // Other threads may still hold this number as their current device. currentLocked then
        // finds a null slot, and their calls get VP_ERROR_INIT.
        devices_[static_cast<size_t>(number)].reset();
    }
    stopAll(ending);
    return VP_OK;
}

void RecordingDevices::clear() {
    std::vector<std::shared_ptr<Recording>> ending;
    {
        std::lock_guard lock(mutex_);
        ending.swap(recordings_);
        devices_.clear();
    }
    stopAll(ending);
}

// Requires mutex_ to be held. Returns null when nothing is selected or the selected slot is empty
// or freed.
RecordingDevices::Device *RecordingDevices::currentLocked() {
    const int number = currentNumber();
    if (number < 0 || static_cast<size_t>(number) >= devices_.size()) return nullptr;
    return devices_[static_cast<size_t>(number)].get();
}

const std::vector<std::string> *RecordingDevices::lineNames(int32_t *error) {
    std::lock_guard lock(mutex_);
    Device *device = currentLocked();
    if (!device) {
        *error = VP_ERROR_INIT;
        return nullptr;
    }
    return &device->lines->names();
}

int32_t RecordingDevices::lineLocked(int line, InputLines **lines) {
    Device *device = currentLocked();
    if (!device) return VP_ERROR_INIT;
    // Checks the line against the name count, which InputLines::get and set require.
    if (line < 0 || static_cast<size_t>(line) >= device->lines->names().size()) return VP_ERROR_ILLPARAM;
    *lines = device->lines.get();
    return VP_OK;
}

int32_t RecordingDevices::getLine(int line, uint32_t *setting) {
    std::lock_guard lock(mutex_);
    InputLines *lines = nullptr;
    const int32_t error = lineLocked(line, &lines);
    return error != VP_OK ? error : lines->get(static_cast<size_t>(line), setting);
}

int32_t RecordingDevices::setLine(int line, uint32_t setting) {
    std::lock_guard lock(mutex_);
    InputLines *lines = nullptr;
    const int32_t error = lineLocked(line, &lines);
    return error != VP_OK ? error : lines->set(static_cast<size_t>(line), setting);
}

VpHandle RecordingDevices::start(const RecordingFormat &format, int32_t *error) {
    int number = -1;
    {
        std::lock_guard lock(mutex_);
        Device *device = currentLocked();
        if (!device) {
            *error = VP_ERROR_INIT;
            return 0;
        }
        number = device->number;
    }
    // Opening a real device may take a while: not under the lock.
    auto stream = openCapture(captureCatalog()[static_cast<size_t>(number)], format.rate, format.channels, error);
    if (!stream) return 0;
    const VpHandle handle = runtime().channels.nextHandle();
    auto recording = std::make_shared<Recording>(handle, number, std::move(stream), format);
    {
        std::lock_guard lock(mutex_);
        // Detects a device freed while the stream was opening. A device that was freed and then
        // initialised again also passes, and the recording joins it.
        if (static_cast<size_t>(number) < devices_.size() && devices_[static_cast<size_t>(number)]) {
            recordings_.push_back(std::move(recording));
            return handle;
        }
    }
    recording->stop();  // the device was freed meanwhile
    *error = VP_ERROR_INIT;
    return 0;
}

std::shared_ptr<Recording> RecordingDevices::find(VpHandle handle) {
    std::shared_ptr<Recording> ended;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(recordings_.begin(), recordings_.end(),
                               [handle](const auto &r) { return r->handle() == handle; });
        if (it == recordings_.end()) return nullptr;
        // A running recording is returned as a shared pointer, so the caller keeps the object even
        // if another thread stops it.
        if ((*it)->running()) return *it;
        ended = std::move(*it);
        recordings_.erase(it);
    }
    // An ended recording is taken off the list and stopped here, outside the lock, which joins its
    // thread and releases the stream. Its handle is unknown from then on.
    ended->stop();
    return nullptr;
}

bool RecordingDevices::stop(VpHandle handle) {
    auto recording = find(handle);
    // A handle whose recording had already ended was released by find(), so this returns false.
    if (!recording) return false;
    {
        std::lock_guard lock(mutex_);
        // Erasing by pointer does nothing when another thread removed the recording first;
        // Recording::stop can be called repeatedly.
        std::erase(recordings_, recording);
    }
    recording->stop();
    return true;
}

}  // namespace velmor::platform

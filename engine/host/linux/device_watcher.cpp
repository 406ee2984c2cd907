/*
 * Runs one background thread that waits on a udev netlink monitor filtered to the "sound"
 * subsystem and on an eventfd used only to stop it. startDeviceWatcher builds the udev context,
 * the monitor and the eventfd under the state's mutex and hands the monitor and the eventfd to the
 * thread. stopDeviceWatcher writes to the eventfd and joins the thread before releasing those
 * resources, so the thread never polls a closed descriptor. All three entry points share one
 * function-local static state, and its mutex orders their calls.
 */
#include "device_watcher.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <thread>

#include "dj_api.h"
#include "events.h"

namespace velmor::engine {

namespace {

// With 250 ms, events arriving at 0, 100 and 200 ms are reported as one event 5 at about 450 ms.
constexpr int kQuietMs = 250;  // a burst of udev events ends after this much quiet

struct DeviceWatcher {
    std::mutex control;
    std::thread thread;
    int stopFd = -1;
    udev *context = nullptr;
    udev_monitor *monitor = nullptr;
};

DeviceWatcher &watcher() {
    static DeviceWatcher state;
    return state;
}

// Reads and drops every udev event waiting; true when there was one.
bool drainEvents(udev_monitor *monitor) {
    bool any = false;
    while (udev_device *device = udev_monitor_receive_device(monitor)) {
        udev_device_unref(device);
        any = true;
    }
    return any;
}

void watch(udev_monitor *monitor, int stopFd) {
    pollfd fds[2] = {{udev_monitor_get_fd(monitor), POLLIN, 0}, {stopFd, POLLIN, 0}};
    bool burstPending = false;
    for (;;) {
        // Waits without a timeout while no burst is pending; once one is pending, each new event
        // restarts the 250 ms quiet wait.
        const int ready = poll(fds, 2, burstPending ? kQuietMs : -1);
        if (ready < 0 && errno == EINTR) continue;
        // A stop request wins over pending udev events, so no event 5 is raised for a burst that
        // has not yet gone quiet.
        if (ready < 0 || (fds[1].revents & POLLIN)) return;
        if (ready == 0) {  // the burst is over
            burstPending = false;
            raiseEvent(0, DJ_EVENT_DEVICES_CHANGED, 0);
            continue;
        }
        // Keeps burstPending set when the monitor woke but yielded no device, so a report already
        // due is not lost.
        if (fds[0].revents & POLLIN) burstPending = drainEvents(monitor) || burstPending;
    }
}

void releaseResources(DeviceWatcher &state) {
    if (state.monitor) udev_monitor_unref(state.monitor);
    if (state.context) udev_unref(state.context);
    if (state.stopFd >= 0) close(state.stopFd);
    state.monitor = nullptr;
    state.context = nullptr;
    state.stopFd = -1;
}

}  // namespace

bool startDeviceWatcher() {
    DeviceWatcher &state = watcher();
    std::lock_guard lock(state.control);
    // A second start while the thread runs changes nothing and reports success.
    if (state.thread.joinable()) return true;
    state.context = udev_new();
    if (state.context) state.monitor = udev_monitor_new_from_netlink(state.context, "udev");
    state.stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const bool ready = state.monitor && state.stopFd >= 0 &&
                       udev_monitor_filter_add_match_subsystem_devtype(state.monitor, "sound", nullptr) >= 0 &&
                       udev_monitor_enable_receiving(state.monitor) >= 0;
    if (!ready) {
        releaseResources(state);
        return false;
    }
    state.thread = std::thread(watch, state.monitor, state.stopFd);
    return true;
}

void stopDeviceWatcher() {
    DeviceWatcher &state = watcher();
    std::lock_guard lock(state.control);
    if (state.thread.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(state.stopFd, &one, sizeof one);
        state.thread.join();
    }
    releaseResources(state);
}

bool deviceWatcherRunning() {
    DeviceWatcher &state = watcher();
    std::lock_guard lock(state.control);
    return state.thread.joinable();
}

}  // namespace velmor::engine

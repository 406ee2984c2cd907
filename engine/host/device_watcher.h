// The device watcher: a udev monitor of the "sound" subsystem that raises event 5 (number 0,
// data 0) on its own thread when sound devices appear or go.
//
// One hot-plugged card produces a burst of udev events (card, control, PCM devices); the burst
// is reported as one event 5 once it has been quiet for a short moment.
#pragma once

namespace velmor::engine {

// Starts watching; false when udev is not available here (then no event 5 is ever raised).
bool startDeviceWatcher();
// Ends the watcher thread and waits for it.
void stopDeviceWatcher();
bool deviceWatcherRunning();

}  // namespace velmor::engine

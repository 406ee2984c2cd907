/*
 * Polls every CD drive once a second on its own PeriodicThread and raises an event when a drive's
 * status changes. Each drive's last reported status is kept in the drive and compared with the new
 * one.
 */
#include "cd_watcher.h"

#include <chrono>

#include "engine.h"
#include "events.h"
#include "periodic_thread.h"
#include "platform_api.h"

namespace velmor::engine {

namespace {

constexpr std::chrono::milliseconds kWatchPeriod{1000};

PeriodicThread &watcherThread() {
    static PeriodicThread thread;
    return thread;
}

int16_t driveStatus(const CCdDrive &drive) {
    const PlatformCd &cd = platform().cd;
    const auto number = static_cast<uint32_t>(drive.driveNumber);
    // The door is checked first, so an open door reports 0 whatever the readiness.
    if (cd.BASS_CD_DoorIsOpen(number)) return 0;
    if (!cd.BASS_CD_IsReady(number)) return 1;
    return drive.inUse.load() ? 3 : 2;
}

}  // namespace

void runCdWatcherRound() {
    const std::vector<CCdDrive *> drives = engine().cdDrives.snapshot();
    // A drive's index in the snapshot is the number the event carries.
    for (std::size_t number = 0; number < drives.size(); ++number) {
        CCdDrive &drive = *drives[number];
        const int16_t status = driveStatus(drive);
        if (status == drive.lastStatus) continue;
        drive.lastStatus = status;  // stored first: a callback that asks at once sees it
        raiseEvent(static_cast<int16_t>(number), DJ_EVENT_CD_STATUS, status);
    }
}

void startCdWatcher() { watcherThread().start(kWatchPeriod, [] { runCdWatcherRound(); }); }

void stopCdWatcher() { watcherThread().stop(); }

bool cdWatcherRunning() { return watcherThread().running(); }

}  // namespace velmor::engine

/*
 * Starts and stops the whole engine under the lifecycle lock. startEngine loads the platform
 * libraries, fills the output, input and CD-drive lists from the platform's enumerations, starts
 * the device watcher and sets the volume range, and only then marks the engine initialised.
 * stopEngine ends every engine thread and timer first, then the players, then frees the devices
 * and empties the lists, and unloads the platform libraries last, since every earlier step may
 * still call into them.
 */
#include "engine.h"

#include <cctype>
#include <memory>

#include "cd_watcher.h"
#include "device_watcher.h"
#include "player_steps.h"
#include "message_handler.h"
#include "platform_api.h"
#include "platform_loader.h"
#include "poll_thread.h"
#include "sound_overview.h"
#include "startup_lock.h"
#include "trace.h"

namespace velmor::engine {

namespace {

// Guarded by Engine::lifecycle.
PlatformLoader &platformLoader() {
    // A function-local static shared by start-up and shutdown, so the libraries djInit loads are
    // the ones djExit unloads.
    static PlatformLoader loader;
    return loader;
}

struct RequiredLibrary {
    PlatformResource resource;
    const char *failureText;
    const char *loadedTrace;
};

constexpr RequiredLibrary kRequiredLibraries[] = {
    {PlatformResource::Core, "### Internal error, cannot load engine Number 1", "Loaded engine1\r\n"},
    {PlatformResource::Fx, "### Internal error, cannot load engine Number 2", "Loaded engine2\r\n"},
    {PlatformResource::Cd, "### Internal error, cannot load engine Number 3", "Loaded engine3\r\n"},
};

// Loads the required libraries in table order; the first failure shows its text, unloads whatever
// was loaded before it and fails the start-up, so a failed djInit leaves no library loaded.
bool loadPlatform() {
    for (const RequiredLibrary &library : kRequiredLibraries) {
        if (!platformLoader().load(library.resource, platform())) {
            showMessage("Velmor", library.failureText, DJ_MESSAGE_OK);
            platformLoader().unloadAll(platform());
            return false;
        }
        trace(library.loadedTrace);
    }
    // The extended-formats library is optional: without it those formats simply fail to load.
    platform().wmaAvailable = platformLoader().load(PlatformResource::Ext, platform());
    trace("Loaded engine4\r\n\r\n");
    return true;
}

// Counts the descriptions a platform enumeration gives for 0, 1, 2 ... until it gives none.
template <typename Describe>
uint32_t countDescriptions(Describe describe) {
    // Stops at the first null description: with descriptions for 0, 1 and 2 and none for 3, the
    // count is 3.
    uint32_t count = 0;
    while (describe(count)) ++count;
    return count;
}

void scanOutputs() {
    const auto describe = platform().core.BASS_GetDeviceDescription;
    const uint32_t count = countDescriptions(describe);
    trace("Output devices scan BEGIN\r\n");
    // Output numbers are therefore one below device numbers: with a count of 3, devices 1 and 2
    // become outputs 0 and 1.
    for (uint32_t device = 1; device < count; ++device) {  // device 0 is the silent device
        auto output = makeOwned<COutput>();
        const char *description = describe(device);
        output->description = description ? description : "";
        output->deviceNumber = static_cast<int32_t>(device);
        engine().outputs.append(std::move(output));
        trace("Added output devices\r\n");
    }
    trace("Output devices scan END\r\n\r\n");
}

void scanInputs() {
    const auto describe = platform().core.BASS_RecordGetDeviceDescription;
    const uint32_t count = countDescriptions(describe);
    trace("Input devices scan BEGIN\r\n");
    // Unlike outputs, input device 0 is kept, so an input's number equals its device number.
    for (uint32_t device = 0; device < count; ++device) {
        auto input = makeOwned<CInput>();
        const char *description = describe(device);
        input->description = description ? description : "";
        input->deviceNumber = static_cast<int32_t>(device);
        engine().inputs.append(std::move(input));
        trace("Added input devices\r\n");
    }
    trace("Input devices scan END\r\n\r\n");
}

void scanCdDrives() {
    const PlatformCd &cd = platform().cd;
    trace("CD Drives scan BEGIN\r\n");
    const uint32_t count = countDescriptions(cd.BASS_CD_GetDriveDescription);
    for (uint32_t number = 0; number < count; ++number) {
        auto drive = makeOwned<CCdDrive>();
        const char *description = cd.BASS_CD_GetDriveDescription(number);
        drive->description = description ? description : "";
        drive->driveNumber = static_cast<int32_t>(number);
        const uint32_t offset = cd.BASS_CD_GetDriveLetter(number);
        // Offsets 0 to 25 give the letters a to z (offset 3 gives "d"); any other offset leaves
        // the letter unset.
        if (offset < 26) drive->letter = std::string(1, static_cast<char>('a' + offset));
        drive->lastStatus = -1;
        engine().cdDrives.append(std::move(drive));
        trace("Added CD Drive\r\n");
    }
    // The CD watcher starts only when at least one drive was found.
    if (count != 0) startCdWatcher();
    trace("CD Drives scan END\r\n");
}

void shutDownPlayers() {
    stopAllSoundOverviews();  // their workers decode with the platform, which goes next
    for (CPlayer *player : engine().players.snapshot()) {
        playerSteps().stopCdTrackReader(*player);
        playerSteps().stopPlayerWorkers(*player);
        playerSteps().stopPlayerFades(*player);
        playerSteps().stopBpmDetection(*player);
        playerSteps().stopNetWorkers(*player);
        playerSteps().stopExport(*player);
        // Every stop step runs before the player's lock is taken, since a loader or watcher may
        // need that lock to end; the sound is released only after all of them are gone.
        std::lock_guard lock(player->mutex);
        releaseSound(*player);
    }
    engine().players.clear();
}

void freeOutputs() {
    const PlatformCore &core = platform().core;
    for (COutput *output : engine().outputs.snapshot()) {
        // A device is freed by making it current first; a device the platform will not select, or
        // an entry missing from a cleared table, is skipped.
        if (output->deviceNumber != -1 && core.BASS_SetDevice && core.BASS_SetDevice(static_cast<uint32_t>(output->deviceNumber))) {
            core.BASS_Free();
        }
    }
    engine().outputs.clear();
}

void releaseCdDrives() {
    for (CCdDrive *drive : engine().cdDrives.snapshot()) {
        if (platform().cd.BASS_CD_Release) platform().cd.BASS_CD_Release(static_cast<uint32_t>(drive->driveNumber));
    }
    engine().cdDrives.clear();
}

void freeInputs() {
    const PlatformCore &core = platform().core;
    for (CInput *input : engine().inputs.snapshot()) {
        if (input->deviceNumber != -1 && core.BASS_RecordSetDevice &&
            core.BASS_RecordSetDevice(static_cast<uint32_t>(input->deviceNumber))) {
            core.BASS_RecordFree();
        }
        input->channels.clear();
    }
    engine().inputs.clear();
}

}  // namespace

Engine &engine() {
    static Engine state;
    return state;
}

bool startEngine(int32_t extendedFormats) {
    trace("Initialization BEGIN\r\n");
    Engine &state = engine();
    std::lock_guard lifecycle(state.lifecycle);
    // A second djInit changes nothing and reports success; after a failed start-up the flag is
    // still false, so the next djInit runs the whole start-up again.
    if (state.initialised) return true;
    state.extendedFormats = extendedFormats;

    StartupLock startupLock;
    startupLock.acquire();  // without a lock file the start-up still goes on, unserialised

    if (!loadPlatform()) return false;
    scanOutputs();
    scanInputs();
    scanCdDrives();

    trace("Support Window creation BEGIN\r\n");
    startDeviceWatcher();
    trace("Support Window creation END\r\n\r\n");

    trace("Volume Configuration BEGIN\r\n");
    platform().core.BASS_SetConfig(VP_CONFIG_MAXVOL, 1000);  // channel volumes run 0..1000
    trace("Volume Configuration END\r\n");

    // Set only after every step has run, so a thread that reads the flag as true finds the lists
    // filled and the watchers started.
    state.initialised = true;
    startupLock.release();
    trace("Initialization END\r\n");
    return true;
}

void stopEngine() {
    Engine &state = engine();
    std::lock_guard lifecycle(state.lifecycle);
    // Threads and timers stop before the players they act on, and the players stop before the
    // outputs they play through are freed.
    stopPollThread();
    playerSteps().stopFeedbackRefreshTimer();
    stopCdWatcher();
    stopDeviceWatcher();
    playerSteps().stopFaders();  // their timers act on players
    shutDownPlayers();
    freeOutputs();
    releaseCdDrives();
    state.faders.clear();
    state.mixers.clear();
    state.recorders.clear();
    freeInputs();
    // Unloaded last: every step above may still call a platform entry.
    platformLoader().unloadAll(platform());
    // Cleared so that a later djInit goes through the full start-up again.
    state.initialised = false;
    state.outputsInitialised = false;
    state.inputsInitialised = false;
}

}  // namespace velmor::engine

// The initialised recording devices, each thread's current one, and the recordings running on
// them. Recording handles come from the channel handle space, so they never equal a channel's.
//
// One lock guards the table and the recordings list; input lines are used under it. Recordings
// are stopped (their threads joined) outside it.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "recording/capture_catalog.h"
#include "recording/input_lines.h"
#include "recording/recording.h"

namespace velmor::platform {

class RecordingDevices {
public:
    // Initialises `number` (-1: the first device) and makes it the thread's current one.
    // VP_OK or a VP_ERROR_* code.
    int32_t init(int number);
    int32_t select(int number);
    // Frees the current device and stops the recordings on it.
    int32_t freeCurrent();
    // Stops everything (library unload).
    void clear();

    // The current device's input line names; null with `*error` set when there is no current
    // device. The texts live until the device is freed.
    const std::vector<std::string> *lineNames(int32_t *error);
    int32_t getLine(int line, uint32_t *setting);
    int32_t setLine(int line, uint32_t setting);

    // Starts a recording on the current device; 0 with `*error` set on failure.
    VpHandle start(const RecordingFormat &format, int32_t *error);
    // The recording behind `handle` while it runs. One whose device failed is released here and
    // is unknown from then on.
    std::shared_ptr<Recording> find(VpHandle handle);
    // Stops and releases a recording; false when `handle` is not one.
    bool stop(VpHandle handle);

private:
    struct Device {
        int number;
        std::unique_ptr<InputLines> lines;
    };
    Device *currentLocked();
    int32_t lineLocked(int line, InputLines **lines);

    std::mutex mutex_;
    std::vector<std::unique_ptr<Device>> devices_;  // by number, null when not initialised
    std::vector<std::shared_ptr<Recording>> recordings_;
};

}  // namespace velmor::platform

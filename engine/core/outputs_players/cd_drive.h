// A CD drive the engine lists.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "object.h"

namespace velmor::engine {

// Thread contract: made by djInit. `inUse` is set by the CD track reader and read by the CD
// watcher; `lastStatus` is written by the CD watcher thread and read by callers' threads.
class CCdDrive : public CObject {
public:
    const char *className() const override { return "CCdDrive"; }

    std::string description;       // the platform's drive description
    int32_t driveNumber = -1;      // the drive as the platform counts drives
    std::string letter;            // lower-case one-letter name: "d", "e", ...
    std::atomic<int16_t> inUse{0}; // set while a track is being read
    std::atomic<int16_t> lastStatus{-1};  // last status reported by event 27
};

}  // namespace velmor::engine

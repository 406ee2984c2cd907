// The start-up lock "KORVANE_MUTEX": serialises engine start-ups of all processes of this user.
// An flock()ed file in the per-user runtime folder, so a process that dies releases it.
#pragma once

#include <string>

namespace velmor::engine {

class StartupLock {
public:
    StartupLock() = default;
    StartupLock(const StartupLock &) = delete;
    StartupLock &operator=(const StartupLock &) = delete;
    ~StartupLock() { release(); }

    // Waits without time limit for the lock. False when the lock file cannot be opened (the
    // start-up then goes on unserialised rather than failing).
    bool acquire();
    void release();

    // The lock file: $XDG_RUNTIME_DIR/KORVANE_MUTEX, or, without a usable runtime folder, the
    // same name in a folder of this user only, "velmor-<uid>" under the temporary folder.
    static std::string lockFilePath();

private:
    int fd_ = -1;
};

}  // namespace velmor::engine

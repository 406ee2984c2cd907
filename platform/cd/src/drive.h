// A CD drive as the exported functions see it: description, tray, the disc in it, and the
// rule that one stream at a time reads from it.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "disc.h"

namespace velmor::platform::cd {

class Drive;

// Held by a stream for as long as it reads from a drive; frees the drive for the next stream
// when destroyed. An empty claim holds nothing.
class StreamClaim {
public:
    StreamClaim() = default;
    explicit StreamClaim(std::shared_ptr<Drive> drive) : drive_(std::move(drive)) {}
    StreamClaim(StreamClaim &&) = default;
    StreamClaim &operator=(StreamClaim &&other) noexcept;
    ~StreamClaim();

private:
    std::shared_ptr<Drive> drive_;
};

// Thread contract: every member may be called from any thread; each implementation guards its
// own state with one mutex, held only for the duration of a call.
class Drive : public std::enable_shared_from_this<Drive> {
public:
    virtual ~Drive() = default;
    Drive(const Drive &) = delete;
    Drive &operator=(const Drive &) = delete;

    // Fixed when the drive is found, so the text stays valid for the life of the library.
    const std::string &description() const { return description_; }

    virtual bool trayOpen() = 0;
    // Opens (true) or closes (false) the tray; false when the drive refused.
    virtual bool setTray(bool open) = 0;
    // The disc in the drive with its table of contents read; null when the tray is open, the
    // drive is empty or the disc cannot be read.
    virtual std::shared_ptr<Disc> disc() = 0;
    // Lets go of the drive's handles; streams already made keep reading their disc.
    virtual void release() = 0;
    // The speed its streams deliver audio at, in multiples of real time; 0 = as fast as the
    // medium reads (system drives pace themselves).
    virtual double readSpeed() const { return 0.0; }

    // Nothing when another stream already reads from this drive.
    std::optional<StreamClaim> claimStream();

protected:
    explicit Drive(std::string description) : description_(std::move(description)) {}

private:
    friend class StreamClaim;
    const std::string description_;
    std::atomic<bool> streaming_{false};
};

}  // namespace velmor::platform::cd

// A drive backed by a cue/bin or toc image: the tray opens and closes in memory, and closing
// it reads the image again, as inserting a disc would. Given a read speed it delivers audio no
// faster than a real drive of that speed, so a reader's progress can be watched.
#pragma once

#include <filesystem>
#include <mutex>

#include "drive.h"

namespace velmor::platform::cd {

class VirtualDrive final : public Drive {
public:
    explicit VirtualDrive(std::filesystem::path image, double readSpeed = 0.0);

    bool trayOpen() override;
    bool setTray(bool open) override;
    std::shared_ptr<Disc> disc() override;
    void release() override;
    double readSpeed() const override { return readSpeed_; }

private:
    const std::filesystem::path image_;
    const double readSpeed_;
    std::mutex mutex_;
    bool trayOpen_ = false;        // guarded by mutex_
    bool imageRead_ = false;       // guarded by mutex_: the image was read since the tray closed
    std::shared_ptr<Disc> disc_;   // guarded by mutex_
};

// The read speed of virtual drives from VELMOR_CD_IMAGE_SPEED (multiples of real time, as a
// drive's "8x"); 0 when unset, not a number or not above 0.
double imageReadSpeed(const char *text);

// Opens a cue or toc image (chosen by the extension ".toc", any case; cue otherwise).
// Null when the file is missing or not a readable image.
std::shared_ptr<Disc> openImage(const std::filesystem::path &image);

}  // namespace velmor::platform::cd

// A drive backed by a cue/bin or toc image: the tray opens and closes in memory, and closing
// it reads the image again, as inserting a disc would.
#pragma once

#include <filesystem>
#include <mutex>

#include "drive.h"

namespace velmor::platform::cd {

class VirtualDrive final : public Drive {
public:
    explicit VirtualDrive(std::filesystem::path image);

    bool trayOpen() override;
    bool setTray(bool open) override;
    std::shared_ptr<Disc> disc() override;
    void release() override;

private:
    const std::filesystem::path image_;
    std::mutex mutex_;
    bool trayOpen_ = false;        // guarded by mutex_
    bool imageRead_ = false;       // guarded by mutex_: the image was read since the tray closed
    std::shared_ptr<Disc> disc_;   // guarded by mutex_
};

// Opens a cue or toc image (chosen by the extension ".toc", any case; cue otherwise).
// Null when the file is missing or not a readable image.
std::shared_ptr<Disc> openImage(const std::filesystem::path &image);

}  // namespace velmor::platform::cd

// A drive the system has (/dev/sr0 ...), read through libcdio with error correction.
#pragma once

#include <mutex>
#include <string>

#include "drive.h"

typedef struct _CdIo CdIo_t;

namespace velmor::platform::cd {

class PhysicalDrive final : public Drive {
public:
    explicit PhysicalDrive(const std::string &device);
    ~PhysicalDrive() override;

    bool trayOpen() override;
    bool setTray(bool open) override;
    std::shared_ptr<Disc> disc() override;
    void release() override;

private:
    CdIo_t *controlLocked();
    bool trayOpenLocked();
    void forgetDiscLocked();
    void closeControlLocked();

    const std::string device_;
    std::mutex mutex_;
    CdIo_t *control_ = nullptr;   // guarded by mutex_: status and media-change queries
    std::shared_ptr<Disc> disc_;  // guarded by mutex_
};

// "vendor product revision" of the drive, or the device path when the drive does not say.
std::string describeDevice(const std::string &device);

}  // namespace velmor::platform::cd

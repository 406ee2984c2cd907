/*
 * Models a system CD drive through libcdio, keeping one long-lived control handle for tray-status
 * and media-change queries and a cached Disc opened on a separate handle of its own. Each public
 * call takes mutex_ and then uses the *Locked helpers, which assume that lock is held. When the
 * tray is found open, the media has changed or the tray is moved, the cached Disc is marked
 * removed and dropped. The next disc() call then opens a fresh one with error-correcting reads.
 */
#include "physical_drive.h"

#include <cdio/cdio.h>
#include <cdio/mmc.h>

#include "cdio_disc.h"
#include "cdio_quiet.h"

namespace velmor::platform::cd {

namespace {

// Trims spaces at both ends and joins the result with one space; a word that is all blanks adds
// nothing, so " ", "DRIVE  " and "1.0" in turn give "DRIVE 1.0".
void appendWord(std::string &text, const char *word) {
    std::string value = word;
    const size_t end = value.find_last_not_of(' ');
    value.erase(end == std::string::npos ? 0 : end + 1);
    const size_t begin = value.find_first_not_of(' ');
    if (begin == std::string::npos) return;
    if (!text.empty()) text += ' ';
    text += value.substr(begin);
}

}  // namespace

std::string describeDevice(const std::string &device) {
    silenceCdioLog();
    CdIo_t *cdio = cdio_open(device.c_str(), DRIVER_DEVICE);
    std::string text;
    cdio_hwinfo_t info{};
    if (cdio != nullptr && cdio_get_hwinfo(cdio, &info)) {
        appendWord(text, info.psz_vendor);
        appendWord(text, info.psz_model);
        appendWord(text, info.psz_revision);
    }
    if (cdio != nullptr) cdio_destroy(cdio);
    // The device path is returned when the handle cannot be opened, hwinfo fails, or all three
    // fields are blank.
    return text.empty() ? device : text;
}

PhysicalDrive::PhysicalDrive(const std::string &device) : Drive(describeDevice(device)), device_(device) {}

PhysicalDrive::~PhysicalDrive() { closeControlLocked(); }

// Opens the control handle lazily and keeps it until closeControlLocked; it stays null while the
// device cannot be opened, and the next call tries again.
CdIo_t *PhysicalDrive::controlLocked() {
    if (control_ == nullptr) control_ = cdio_open(device_.c_str(), DRIVER_DEVICE);
    return control_;
}

void PhysicalDrive::closeControlLocked() {
    if (control_ != nullptr) cdio_destroy(control_);
    control_ = nullptr;
}

void PhysicalDrive::forgetDiscLocked() {
    if (disc_) disc_->markRemoved();
    disc_.reset();
}

bool PhysicalDrive::trayOpenLocked() {
    CdIo_t *control = controlLocked();
    // Only a tray status of exactly 1 counts as open; a failed open or any other return reads as
    // closed.
    return control != nullptr && mmc_get_tray_status(control) == 1;
}

bool PhysicalDrive::trayOpen() {
    std::lock_guard lock(mutex_);
    const bool open = trayOpenLocked();
    if (open) forgetDiscLocked();
    return open;
}

bool PhysicalDrive::setTray(bool open) {
    std::lock_guard lock(mutex_);
    // The disc is forgotten before the tray moves, so streams still holding it see it marked
    // removed.
    forgetDiscLocked();
    closeControlLocked();  // a held handle may keep the drive from ejecting
    const driver_return_code_t result =
        open ? cdio_eject_media_drive(device_.c_str()) : cdio_close_tray(device_.c_str(), nullptr);
    return result == DRIVER_OP_SUCCESS;
}

std::shared_ptr<Disc> PhysicalDrive::disc() {
    std::lock_guard lock(mutex_);
    if (trayOpenLocked()) {
        forgetDiscLocked();
        return nullptr;
    }
    // The cached disc is reused only while the control handle exists and cdio_get_media_changed
    // does not return 1; a change, an error return or no handle opens a fresh disc.
    if (disc_ && control_ != nullptr && cdio_get_media_changed(control_) != 1) return disc_;
    forgetDiscLocked();
    // The disc gets its own handle, apart from control_, so closing the control handle in release
    // or setTray does not touch the handle the disc reads from.
    disc_ = openCdioDisc(cdio_open(device_.c_str(), DRIVER_DEVICE), SectorReading::ErrorCorrecting);
    return disc_;
}

void PhysicalDrive::release() {
    std::lock_guard lock(mutex_);
    disc_.reset();  // streams hold their own reference and go on reading
    closeControlLocked();
}

}  // namespace velmor::platform::cd

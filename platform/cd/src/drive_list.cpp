/*
 * Builds the process-wide drive list once: libcdio's system devices, one entry per canonical path,
 * then one virtual drive per entry of VELMOR_CD_IMAGES, so positions in drives_ are the drive
 * numbers.
 */
#include "drive_list.h"

#include <cdio/cdio.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "cdio_quiet.h"
#include "physical_drive.h"
#include "virtual_drive.h"

namespace velmor::platform::cd {

namespace {

// The system's drives, each once: libcdio may name one drive by several links (/dev/cdrom,
// /dev/sr0).
std::vector<std::string> systemDevices() {
    std::vector<std::string> devices;
    std::set<std::filesystem::path> seen;
    char **list = cdio_get_devices(DRIVER_DEVICE);
    if (list == nullptr) return devices;
    for (char **device = list; *device != nullptr; ++device) {
        std::error_code error;
        std::filesystem::path target = std::filesystem::canonical(*device, error);
        // A name that cannot be resolved is kept as written and compared as is.
        if (error) target = *device;
        // Only the first name seen for each target is kept.
        if (seen.insert(target).second) devices.emplace_back(*device);
    }
    cdio_free_device_list(list);
    return devices;
}

}  // namespace

std::vector<std::string> imagePaths(const char *list) {
    std::vector<std::string> paths;
    if (list == nullptr) return paths;
    std::string rest = list;
    size_t begin = 0;
    // The <= lets a piece after the last ';' still be read; for a;;b; the loop adds a and b and
    // skips the two empty pieces.
    while (begin <= rest.size()) {
        size_t end = rest.find(';', begin);
        if (end == std::string::npos) end = rest.size();
        if (end > begin) paths.push_back(rest.substr(begin, end - begin));
        begin = end + 1;
    }
    return paths;
}

DriveList &DriveList::instance() {
    static DriveList list;
    return list;
}

DriveList::DriveList() {
    silenceCdioLog();
    // Physical drives are added before images, so they take the lowest numbers.
    for (const std::string &device : systemDevices()) drives_.push_back(std::make_shared<PhysicalDrive>(device));
    const double speed = imageReadSpeed(std::getenv("VELMOR_CD_IMAGE_SPEED"));
    for (const std::string &image : imagePaths(std::getenv("VELMOR_CD_IMAGES")))
        drives_.push_back(std::make_shared<VirtualDrive>(image, speed));
}

std::shared_ptr<Drive> DriveList::at(uint32_t number) const {
    return number < drives_.size() ? drives_[number] : nullptr;
}

}  // namespace velmor::platform::cd

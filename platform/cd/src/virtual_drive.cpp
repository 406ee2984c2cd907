#include "virtual_drive.h"

#include <cdio/cdio.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "cdio_quiet.h"

namespace velmor::platform::cd {

namespace {

bool isTocImage(const std::filesystem::path &image) {
    std::string extension = image.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".toc";
}

}  // namespace

std::shared_ptr<Disc> openImage(const std::filesystem::path &image) {
    silenceCdioLog();
    std::error_code error;
    if (!std::filesystem::is_regular_file(image, error)) return nullptr;
    CdIo_t *cdio = isTocImage(image) ? cdio_open_cdrdao(image.c_str()) : cdio_open_cue(image.c_str());
    return Disc::open(cdio, Disc::Reading::Direct);
}

VirtualDrive::VirtualDrive(std::filesystem::path image)
    : Drive("Virtual CD drive (" + image.filename().string() + ")"), image_(std::move(image)) {}

bool VirtualDrive::trayOpen() {
    std::lock_guard lock(mutex_);
    return trayOpen_;
}

bool VirtualDrive::setTray(bool open) {
    std::shared_ptr<Disc> removed;
    {
        std::lock_guard lock(mutex_);
        if (open == trayOpen_) return true;
        trayOpen_ = open;
        imageRead_ = false;
        removed = std::move(disc_);
    }
    if (removed) removed->markRemoved();
    return true;
}

std::shared_ptr<Disc> VirtualDrive::disc() {
    std::lock_guard lock(mutex_);
    if (trayOpen_) return nullptr;
    if (!imageRead_) {
        disc_ = openImage(image_);
        imageRead_ = true;
    }
    return disc_;
}

void VirtualDrive::release() {
    std::shared_ptr<Disc> dropped;
    std::lock_guard lock(mutex_);
    dropped = std::move(disc_);
    imageRead_ = false;
}

}  // namespace velmor::platform::cd

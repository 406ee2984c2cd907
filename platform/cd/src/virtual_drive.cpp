/*
 * Implements a drive backed by an image file: the tray exists only as a flag, and the disc is
 * opened from the image on the first disc() call after the tray closes or after release(). Cue
 * images go to openCueImage. Toc images are rewritten with absolute data-file names, written to a
 * temporary file for libcdio and read with direct sector reads. imageRead_ records that an open
 * was tried, so a failed open keeps giving null until the tray moves or release() is called.
 */
#include "virtual_drive.h"

#include <cdio/cdio.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "cdio_disc.h"
#include "cdio_quiet.h"
#include "cue_image.h"
#include "toc_file.h"

namespace velmor::platform::cd {

namespace {

bool isTocImage(const std::filesystem::path &image) {
    std::string extension = image.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Compared in lower case, so "x.TOC" and "x.Toc" count as toc images too.
    return extension == ".toc";
}

// libcdio takes a toc by path and wants the ".toc" extension, so the rewritten text goes to a
// private temporary file that is removed once libcdio has parsed it.
CdIo_t *openTocImage(const std::filesystem::path &image) {
    const std::optional<std::string> text = readTocWithAbsoluteDataFiles(image);
    if (!text) return nullptr;
    std::error_code error;
    // mkostemps replaces the six X's and keeps the 4-character suffix ".toc" that libcdio needs.
    std::string name = (std::filesystem::temp_directory_path(error) / "velmor-cd-XXXXXX.toc").string();
    const int fd = mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) return nullptr;
    // A short write counts as failure, and libcdio is not asked to open the file.
    const bool written = write(fd, text->data(), text->size()) == static_cast<ssize_t>(text->size());
    close(fd);
    CdIo_t *cdio = written ? cdio_open_cdrdao(name.c_str()) : nullptr;
    unlink(name.c_str());
    return cdio;
}

}  // namespace

std::shared_ptr<Disc> openImage(const std::filesystem::path &image) {
    std::error_code error;
    // Anything that is not a regular file, including a missing path, gives null before the
    // extension is looked at.
    if (!std::filesystem::is_regular_file(image, error)) return nullptr;
    if (!isTocImage(image)) return openCueImage(image);
    silenceCdioLog();
    return openCdioDisc(openTocImage(image), SectorReading::Direct);
}

double imageReadSpeed(const char *text) {
    if (text == nullptr) return 0.0;
    char *end = nullptr;
    const double speed = std::strtod(text, &end);
    // The whole text must parse as a number: "8" gives 8, while "8x", "-2", inf or nan give 0.
    return end != text && *end == '\0' && speed > 0.0 && std::isfinite(speed) ? speed : 0.0;
}

VirtualDrive::VirtualDrive(std::filesystem::path image, double readSpeed)
    : Drive("Virtual CD drive (" + image.filename().string() + ")"), image_(std::move(image)), readSpeed_(readSpeed) {}

bool VirtualDrive::trayOpen() {
    std::lock_guard lock(mutex_);
    return trayOpen_;
}

bool VirtualDrive::setTray(bool open) {
    std::shared_ptr<Disc> removed;
    {
        std::lock_guard lock(mutex_);
        // Moving the tray to where it already is keeps the current disc and reports success.
        if (open == trayOpen_) return true;
        trayOpen_ = open;
        imageRead_ = false;
        // The disc is taken out under the lock and marked removed only after the lock is released,
        // so markRemoved never runs while mutex_ is held.
        removed = std::move(disc_);
    }
    if (removed) removed->markRemoved();
    return true;
}

std::shared_ptr<Disc> VirtualDrive::disc() {
    std::lock_guard lock(mutex_);
    if (trayOpen_) return nullptr;
    // disc_ may stay null after this attempt; imageRead_ stays true either way, so a bad image is
    // not read again on every call.
    if (!imageRead_) {
        disc_ = openImage(image_);
        imageRead_ = true;
    }
    return disc_;
}

void VirtualDrive::release() {
    // Declared before the lock, so the dropped reference goes away after mutex_ is unlocked;
    // unlike setTray, the disc is not marked removed, so streams holding it go on reading.
    std::shared_ptr<Disc> dropped;
    std::lock_guard lock(mutex_);
    dropped = std::move(disc_);
    imageRead_ = false;
}

}  // namespace velmor::platform::cd

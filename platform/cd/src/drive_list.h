// The drives of the library, numbered from 0: the system's drives in libcdio's order, then
// one virtual drive per image named in VELMOR_CD_IMAGES (read at VELMOR_CD_IMAGE_SPEED).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "drive.h"

namespace velmor::platform::cd {

// Thread contract: the list is built once, on first use, and never changes afterwards, so
// numbers stay valid for the life of the library; lookups are safe from any thread.
class DriveList {
public:
    static DriveList &instance();

    size_t count() const { return drives_.size(); }
    // Null for a number past the end.
    std::shared_ptr<Drive> at(uint32_t number) const;

private:
    DriveList();
    std::vector<std::shared_ptr<Drive>> drives_;
};

// The image paths of a `;`-separated list; empty entries are skipped. Null gives none.
std::vector<std::string> imagePaths(const char *list);

}  // namespace velmor::platform::cd

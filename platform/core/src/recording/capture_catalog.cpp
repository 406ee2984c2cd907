/*
 * Builds the list of capture devices once; each entry's position is its recording device number.
 * Virtual inputs named in VELMOR_VIRTUAL_INPUTS come first, then the ALSA capture devices, each
 * with a control device derived from its name.
 */
#include "recording/capture_catalog.h"

#include <cstdlib>

#include "backends/backend.h"
#include "device_catalog.h"

namespace velmor::platform {

namespace {

std::vector<CaptureEntry> buildCatalog() {
    std::vector<CaptureEntry> list = parseVirtualInputs(std::getenv("VELMOR_VIRTUAL_INPUTS"));
    for (auto &device : alsaDevices(true)) {
        std::string mixer = mixerNameOf(device.name);
        list.push_back({CaptureKind::Alsa, std::move(device.name), std::move(device.pcm), std::move(mixer)});
    }
    return list;
}

}  // namespace

std::vector<CaptureEntry> parseVirtualInputs(const char *value) {
    std::vector<CaptureEntry> list;
    for (auto &path : splitDeviceList(value)) {
        // Virtual inputs are numbered from 1 by their position in the list, so the second path
        // /x.wav becomes "Virtual input 2 (/x.wav)".
        const std::string number = std::to_string(list.size() + 1);
        list.push_back({CaptureKind::Virtual, "Virtual input " + number + " (" + path + ")", path, {}});
    }
    return list;
}

std::string mixerNameOf(const std::string &deviceName) {
    // Uses the last "(hw:" in the name, so "USB Mic (hw:1,0)" gives "hw:1", the text between the
    // parenthesis and the comma. Without a comma after it, the whole name is kept.
    const size_t hw = deviceName.rfind("(hw:");
    if (hw != std::string::npos) {
        const size_t comma = deviceName.find(',', hw);
        if (comma != std::string::npos) return deviceName.substr(hw + 1, comma - hw - 1);
    }
    return deviceName;
}

const std::vector<CaptureEntry> &captureCatalog() {
    // C++ runs this initialisation once, even when several threads make the first call together,
    // and the list does not change afterwards.
    static const std::vector<CaptureEntry> catalog = buildCatalog();
    return catalog;
}

}  // namespace velmor::platform

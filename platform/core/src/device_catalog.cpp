/*
 * Builds the process-wide list of output devices once: a no-sound entry first, then virtual
 * outputs parsed from the VELMOR_VIRTUAL_OUTPUTS environment variable, then ALSA devices. An
 * entry's position in the list follows that order.
 */
#include "device_catalog.h"

#include <cstdlib>
#include <string_view>

namespace velmor::platform {

namespace {

// Only spaces and tabs are trimmed.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::vector<DeviceEntry> buildCatalog() {
    std::vector<DeviceEntry> list;
    list.push_back({BackendKind::NoSound, "No sound", {}});
    // A missing variable gives a null value, which splitDeviceList turns into an empty list.
    for (auto &entry : parseVirtualOutputs(std::getenv("VELMOR_VIRTUAL_OUTPUTS"))) list.push_back(std::move(entry));
    for (auto &device : alsaDevices(false))
        list.push_back({BackendKind::Alsa, std::move(device.name), std::move(device.pcm)});
    return list;
}

}  // namespace

std::vector<std::string> splitDeviceList(const char *value) {
    std::vector<std::string> items;
    if (!value) return items;
    std::string_view rest(value);
    while (!rest.empty()) {
        // Example: " null ; wav:out.wav;;" gives "null" and "wav:out.wav"; empty items are
        // dropped.
        const size_t cut = rest.find(';');
        const std::string_view item = trim(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (!item.empty()) items.emplace_back(item);
    }
    return items;
}

std::vector<DeviceEntry> parseVirtualOutputs(const char *value) {
    std::vector<DeviceEntry> list;
    for (const std::string_view item : splitDeviceList(value)) {
        // The number counts accepted entries only, so "null;bad;null" names outputs 1 and 2.
        const int number = static_cast<int>(list.size()) + 1;
        if (item == "null") {
            list.push_back({BackendKind::Null, "Virtual output " + std::to_string(number) + " (null)", {}});
        } else if (item.size() > 4 && item.substr(0, 4) == "wav:") {
            const std::string path(item.substr(4));
            list.push_back({BackendKind::Wav, "Virtual output " + std::to_string(number) + " (" + path + ")", path});
        }
    }
    return list;
}

const std::vector<DeviceEntry> &deviceCatalog() {
    // The catalog is built once, on the first call, so later changes to the environment or to ALSA
    // devices are not seen.
    static const std::vector<DeviceEntry> catalog = buildCatalog();
    return catalog;
}

}  // namespace velmor::platform

// The list of output devices: 0 "no sound", then the virtual outputs of
// VELMOR_VIRTUAL_OUTPUTS, then the real devices. Built once, on first use.
#pragma once

#include <string>
#include <vector>

#include "backends/backend.h"

namespace velmor::platform {

const std::vector<DeviceEntry> &deviceCatalog();

// The items of a `;`-separated device list, trimmed, empty ones dropped.
std::vector<std::string> splitDeviceList(const char *value);

// Parses a VELMOR_VIRTUAL_OUTPUTS value (`wav:PATH` and `null`, separated by ';').
std::vector<DeviceEntry> parseVirtualOutputs(const char *value);

}  // namespace velmor::platform

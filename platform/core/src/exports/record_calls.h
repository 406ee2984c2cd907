// The channel functions that also take recording handles ask here first: each answers (and sets
// the error code) for a recording, and gives nothing for any other handle.
#pragma once

#include <optional>

#include "velmor/platform.h"

namespace velmor::platform {

std::optional<VpBool> recordingStop(VpHandle handle);       // stops and frees the recording
std::optional<uint32_t> recordingLevel(VpHandle handle);
std::optional<uint32_t> recordingActivity(VpHandle handle);
std::optional<VpChannelInfo> recordingInfo(VpHandle handle);

}  // namespace velmor::platform

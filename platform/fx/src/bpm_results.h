// The last tempo detected on each channel, for translating it later.
#pragma once

#include <optional>

#include "velmor/platform.h"

namespace velmor::platform::fx {

// Thread-safe: detections run on worker threads of their own.
void rememberBpm(VpHandle channel, float bpm);
std::optional<float> rememberedBpm(VpHandle channel);
// True when a result was remembered.
bool forgetBpm(VpHandle channel);

}  // namespace velmor::platform::fx

// The fader graph operations of the feedback exports (kind 4), over the fader list: each finds
// the fader and works on its graph under the fader's lock.
#pragma once

#include <cstdint>

#include "dj_api.h"

namespace velmor::engine {

int32_t createFaderGraph(int16_t fader, uint32_t window);
int32_t showFaderGraph(int16_t fader, bool show);
FaderGraphConfig *faderGraphConfig(int16_t fader);
int32_t setFaderGraphConfig(int16_t fader, const FaderGraphConfig &record);
void setFaderGraphWindow(int16_t fader, uint32_t window);

}  // namespace velmor::engine

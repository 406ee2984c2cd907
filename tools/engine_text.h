// Short names for the file kinds the engine reports (result codes have djGetErrorText).
#pragma once

#include <cstdint>
#include <string>

namespace velmor::vlm {

// The name of a DjFileKind ("unknown" for anything else).
std::string fileKindName(int32_t kind);

}  // namespace velmor::vlm

// Short texts for what the engine returns: result codes and file kinds.
#pragma once

#include <cstdint>
#include <string>

namespace velmor::vlm {

// A short explanation of a DJ_* result code ("engine error" for one without its own text).
std::string resultText(int32_t code);

// The name of a DjFileKind ("unknown" for anything else).
std::string fileKindName(int32_t kind);

}  // namespace velmor::vlm

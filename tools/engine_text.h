// Short names for the file kinds the engine reports (result codes have djGetErrorText).
#pragma once

#include <cstdint>
#include <string>

namespace velmor::vlm {

// The name of a DjFileKind ("unknown" for anything else).
std::string fileKindName(int32_t kind);

// The name of a format by the platform's channel type, for sounds the file kinds cannot name;
// "unknown" for a type without a name.
std::string platformTypeName(uint32_t type);

// A duration as minutes, seconds and milliseconds ("0:12.270"), with hours when it has any
// ("1:02:03.004").
std::string durationText(int32_t milliseconds);

}  // namespace velmor::vlm

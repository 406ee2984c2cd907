#include "engine_text.h"

#include <array>

#include "dj_api.h"

namespace velmor::vlm {

std::string fileKindName(int32_t kind) {
    static constexpr std::array<const char *, 13> kNames{"MP3", "WAVE", "MP2", "MP1", "OGG", "WMA", "MOD",
                                                         "MTM", "S3M", "XM",  "IT",  "MO3", "CD audio"};
    if (kind < 0 || kind >= static_cast<int32_t>(kNames.size())) return "unknown";
    return kNames[static_cast<std::size_t>(kind)];
}

}  // namespace velmor::vlm

/*
 * Turns engine codes into short text for output. File kinds are looked up by index in a fixed
 * table, platform channel types go through a switch, and millisecond durations become clock form.
 * Codes outside the known ones become "unknown".
 */
#include "engine_text.h"

#include <array>
#include <cstdio>
#include <utility>

#include "dj_api.h"

namespace velmor::vlm {

std::string fileKindName(int32_t kind) {
    static constexpr std::array<const char *, 13> kNames{"MP3", "WAVE", "MP2", "MP1", "OGG", "WMA", "MOD",
                                                         "MTM", "S3M", "XM",  "IT",  "MO3", "CD audio"};
    // For example, kind 4 gives OGG, while -1 or 13 give unknown.
    if (kind < 0 || kind >= static_cast<int32_t>(kNames.size())) return "unknown";
    return kNames[static_cast<std::size_t>(kind)];
}

std::string platformTypeName(uint32_t type) {
    switch (type) {
    case DJ_PLATFORM_TYPE_AIFF: return "AIFF";
    case DJ_PLATFORM_TYPE_FLAC: return "FLAC";
    case DJ_PLATFORM_TYPE_EXTENDED: return "extended format";
    default: return "unknown";
    }
}

std::string durationText(int32_t milliseconds) {
    // Negative durations print as 0:00.000.
    if (milliseconds < 0) milliseconds = 0;
    // For example, 3723004 ms gives 1 hour, 2 minutes, 3 seconds and 4 ms, printed as 1:02:03.004.
    const int32_t hours = milliseconds / 3600000, minutes = milliseconds / 60000 % 60;
    const int32_t seconds = milliseconds / 1000 % 60, millis = milliseconds % 1000;
    char text[32];
    // Minutes are not padded when there are no hours, so 12270 ms prints as 0:12.270.
    if (hours > 0) std::snprintf(text, sizeof text, "%d:%02d:%02d.%03d", hours, minutes, seconds, millis);
    else std::snprintf(text, sizeof text, "%d:%02d.%03d", minutes, seconds, millis);
    return text;
}

}  // namespace velmor::vlm

// libFuzzer target: arbitrary bytes read as an M3U and as a PLS list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "play_list_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    for (const auto &item : velmor::media::parseM3u(text, "/lists/fuzz.m3u"))
        if (item.empty()) __builtin_trap();
    for (const auto &item : velmor::media::parsePls(text))
        if (item.empty()) __builtin_trap();
    return 0;
}

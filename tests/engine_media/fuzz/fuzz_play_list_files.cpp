// libFuzzer target: arbitrary bytes read as an M3U and as a PLS list.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "play_list_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    if (std::FILE *file = ::fmemopen(text.data(), text.size() ? text.size() : 1, "rb")) {
        for (const auto &item : velmor::media::readM3u(file, "/lists/fuzz.m3u"))
            if (item.empty()) __builtin_trap();
        std::fclose(file);
    }
    for (const auto &item : velmor::media::parsePls(text))
        if (item.empty()) __builtin_trap();
    return 0;
}

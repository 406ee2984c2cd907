// Fuzzes the toc data-file rewrite: any text, no crash, and text without file keywords or with
// an unusable folder comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "toc_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string toc(reinterpret_cast<const char *>(data), size);
    const std::string rewritten = velmor::platform::cd::withAbsoluteDataFiles(toc, "/images");
    if (rewritten.size() < toc.size()) std::abort();
    if (velmor::platform::cd::withAbsoluteDataFiles(toc, "/with\"quote") != toc) std::abort();
    if (toc.find("FILE") == std::string::npos && rewritten != toc) std::abort();
    return 0;
}

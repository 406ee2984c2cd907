/*
 * Joins the disc and track text maps into one block of NUL-ended KEY=value entries, in the key
 * order of cdTextKeys.
 */
#include "cd_text.h"

namespace velmor::platform::cd {

const std::vector<std::string> &cdTextKeys() {
    static const std::vector<std::string> keys = {"TITLE",    "PERFORMER", "SONGWRITER", "COMPOSER", "ARRANGER",
                                                  "MESSAGE", "GENRE",     "UPC_EAN",    "ISRC"};
    return keys;
}

std::string formatCdText(const CdTexts &texts) {
    std::string out;
    for (size_t index = 0; index < texts.size(); ++index) {
        // texts[2]'s TITLE becomes "TITLE2=...".
        const std::string suffix = index == 0 ? "" : std::to_string(index);
        for (const std::string &key : cdTextKeys()) {
            // Keys that are not in cdTextKeys are never written.
            const auto found = texts[index].find(key);
            if (found == texts[index].end() || found->second.empty()) continue;
            out += key + suffix + '=' + found->second;
            // Every entry, including the last, ends with a NUL.
            out += '\0';
        }
    }
    return out;
}

}  // namespace velmor::platform::cd

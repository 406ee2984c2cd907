#include "engine_text.h"

#include <array>
#include <utility>

#include "dj_api.h"

namespace velmor::vlm {

std::string resultText(int32_t code) {
    // Only the codes the commands can meet; the rest fall back to the generic text.
    static constexpr std::array<std::pair<int32_t, const char *>, 13> kTexts{{
        {DJ_ERR_NO_PLAYER, "unknown player, or its output device could not be selected"},
        {DJ_ERR_MEMORY, "out of memory, or a file could not be created"},
        {DJ_ERR_RANGE, "argument out of range"},
        {DJ_ERR_DEVICE, "invalid or uninitialised output device"},
        {DJ_ERR_FILE, "the file cannot be opened or is not supported"},
        {DJ_ERR_NO_SOUND, "no sound loaded"},
        {DJ_ERR_FORMAT, "unsupported sample format"},
        {DJ_ERR_DRIVER, "no such output, or it could not be initialised"},
        {DJ_ERR_TEMPO_STREAM, "the tempo stream could not be created"},
        {DJ_ERR_TEMPO, "the tempo could not be set"},
        {DJ_ERR_PITCH, "the pitch could not be set"},
        {DJ_ERR_EXTENDED_OFF, "modules and CD tracks are switched off"},
        {DJ_ERR_OTHER, "the audio platform refused the request"},
    }};
    for (const auto &[known, text] : kTexts)
        if (known == code) return text;
    return "engine error";
}

std::string fileKindName(int32_t kind) {
    static constexpr std::array<const char *, 13> kNames{"MP3", "WAVE", "MP2", "MP1", "OGG", "WMA", "MOD",
                                                         "MTM", "S3M", "XM",  "IT",  "MO3", "CD audio"};
    if (kind < 0 || kind >= static_cast<int32_t>(kNames.size())) return "unknown";
    return kNames[static_cast<std::size_t>(kind)];
}

}  // namespace velmor::vlm

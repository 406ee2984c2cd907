// Cue sheets: the text that describes a disc image as files, tracks and indexes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::platform::cd {

enum class CueFileKind { Binary, Motorola, Wave };  // little-endian raw, big-endian raw, RIFF WAVE

struct CueFile {
    std::string name;  // as written, with '\' turned into '/'
    CueFileKind kind = CueFileKind::Binary;
};

struct CueTrack {
    int number = 0;
    size_t file = 0;                 // index into CueSheet::files
    bool audio = true;
    uint32_t sectorBytes = 2352;     // bytes per sector in the file
    std::optional<uint32_t> index0;  // sectors from the start of the file
    uint32_t index1 = 0;
    uint32_t pregap = 0;             // sectors of silence not stored in the file
    uint32_t postgap = 0;
    std::map<std::string, std::string> texts;  // CD-TEXT keys and ISRC
};

struct CueSheet {
    std::vector<CueFile> files;
    std::vector<CueTrack> tracks;
    std::string catalogue;
    std::map<std::string, std::string> texts;  // the disc's CD-TEXT
};

// Parses a cue sheet. Nullopt when it is malformed: no track, a track without INDEX 01 or
// outside a FILE, track numbers not rising within 1..99, a bad time, an unterminated quote, a
// command without its arguments, or a file or track type this library cannot read. Unknown
// commands (REM, FLAGS, CDTEXTFILE ...) are skipped.
std::optional<CueSheet> parseCueSheet(std::string_view text);

}  // namespace velmor::platform::cd

// The vlm command line: what the user asked for, parsed and checked before the engine starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmor::vlm {

enum class Command { Help, Devices, Info, Play, Render };

// Options shared by play and render. Times are milliseconds of the sound's own time.
struct PlayOptions {
    std::optional<float> tempoPercent;      // -90..90, speed without pitch change
    std::optional<int16_t> pitchSemitones;  // -50..50, pitch without speed change
    std::optional<uint32_t> fromMs;
    std::optional<uint32_t> toMs;
    int16_t output = 0;                     // play only: render always plays on its own WAV output
};

struct CommandLine {
    Command command = Command::Help;
    std::string file;        // info, play, render
    std::string renderPath;  // render
    PlayOptions play;
};

// Either a command line or the reason it was refused (a bad-usage message for the user).
struct ParseResult {
    std::optional<CommandLine> commandLine;
    std::string error;
};

// Parses the arguments after the program name.
ParseResult parseCommandLine(const std::vector<std::string> &arguments);

// The text of `vlm --help`.
std::string usageText();

}  // namespace velmor::vlm

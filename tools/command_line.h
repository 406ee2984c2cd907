// The vlm command line: what the user asked for, parsed and checked before the engine starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmor::vlm {

enum class Command { Help, Devices, Info, Bpm, Play, Render, Export, Inputs, Levels, Mixers };

// One equalizer band of --eq: centre Hz (80..16000), width in semitones (1..36), gain in dB
// (-15..15).
struct EqualizerBandOption {
    uint32_t frequency;
    int16_t bandwidth;
    int16_t gain;
};

// Options shared by play, render and export (export takes the first six). Times are
// milliseconds of the sound's own time.
struct PlayOptions {
    std::optional<float> tempoPercent;      // -90..90, speed without pitch change
    std::optional<float> ratePercent;       // -90..90, speed and pitch together
    std::optional<int16_t> pitchSemitones;  // -50..50, pitch without speed change
    std::optional<int16_t> stretchQuality;  // DjStretchQuality
    std::optional<uint32_t> fromMs;
    std::optional<uint32_t> toMs;
    int16_t output = 0;                     // play only: render always plays on its own WAV output
    std::vector<EqualizerBandOption> bands;  // --eq, in order: bands 0, 1, ...
    std::vector<int16_t> effects;            // --fx, effect types 0..8 with their default settings
};

// The names --fx takes, by effect type.
inline constexpr const char *kEffectNames[] = {"chorus", "compressor", "distortion", "echo",  "flanger",
                                                "gargle", "room",       "parameq",    "reverb"};

struct CommandLine {
    Command command = Command::Help;
    std::string file;        // info, bpm, play, render, export
    bool showBpm = false;    // info --bpm: also detect the tempo
    std::string renderPath;  // render, export: the file written
    int32_t exportFormat = 0;  // export: DjExportFormat, from renderPath's extension
    PlayOptions play;
    int16_t input = 0;                      // levels: the input number from 'vlm inputs'
    std::optional<uint32_t> levelSeconds;   // levels: how long to show the meter (default: until Ctrl-C)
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

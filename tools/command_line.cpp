/*
 * Turns vlm's arguments into a CommandLine or an error message. parseCommandLine builds a one-use
 * Parser, and its run reads the command name and then walks the rest once. Arguments of the form
 * "--name" go to readOption, which checks that the option belongs to the command, takes its value
 * from after '=' or from the next argument, and then validates and stores it once. Every other
 * argument is collected as a positional. After that pass, takePositional checks their count and
 * fills the file, the output path or the input; checkOptions applies rules between options; and
 * export picks its format from the output's extension. The first refusal ends parsing, and its
 * message is held in error_.
 */
#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string_view>
#include <system_error>

#include "dj_api.h"

namespace velmor::vlm {

namespace {

// The whole text must be the number: "10x" or "" is refused, not read as far as it goes.
template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const char *end = text.data() + text.size();
    // from_chars skips no spaces and takes no '+', and for an unsigned type it takes no '-', so "
    // 5", "+5" and "-1" are refused. A value too large for the type, such as 4294967296 for
    // uint32_t, fails with result_out_of_range. For float it reads "nan", so callers must also
    // test that the value is finite.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

class Parser {
public:
    explicit Parser(const std::vector<std::string> &arguments) : arguments_(arguments) {}

    ParseResult run() {
        if (arguments_.empty()) return fail("no command given");
        const std::string &name = arguments_[0];
        CommandLine line;
        if (name == "--help" || name == "-h" || name == "help") {
            line.command = Command::Help;
        } else if (name == "devices") {
            line.command = Command::Devices;
        } else if (name == "info") {
            line.command = Command::Info;
        } else if (name == "bpm") {
            line.command = Command::Bpm;
        } else if (name == "play") {
            line.command = Command::Play;
        } else if (name == "render") {
            line.command = Command::Render;
        } else if (name == "export") {
            line.command = Command::Export;
        } else if (name == "inputs") {
            line.command = Command::Inputs;
        } else if (name == "levels") {
            line.command = Command::Levels;
        } else if (name == "mixers") {
            line.command = Command::Mixers;
        } else {
            return fail("unknown command '" + name + "'");
        }
        std::vector<std::string> positional;
        // next_ is a member because readOption advances it when it takes the following argument as
        // a value.
        for (next_ = 1; next_ < arguments_.size(); ++next_) {
            const std::string &argument = arguments_[next_];
            // The argument must be longer than two characters, so a bare "--" is positional. A
            // single-dash word such as "-3" is positional too, unless an option has already taken
            // it as its value.
            if (argument.size() > 2 && argument.starts_with("--")) {
                if (!readOption(argument, line)) return fail(error_);
            } else {
                positional.push_back(argument);
            }
        }
        // Positionals are checked before the rules between options, and the export format comes
        // last, so a missing file is reported ahead of a bad extension.
        if (!takePositional(positional, line) || !checkOptions(line)) return fail(error_);
        if (line.command == Command::Export && !takeExportFormat(line)) return fail(error_);
        return ParseResult{line, {}};
    }

private:
    static ParseResult fail(std::string message) { return ParseResult{std::nullopt, std::move(message)}; }

    // Stores the message for run to return and yields false, so each check can end with return
    // refuse(...).
    bool refuse(std::string message) {
        error_ = std::move(message);
        return false;
    }

    // "--name value" or "--name=value".
    bool readOption(const std::string &argument, CommandLine &line) {
        std::string name = argument;
        std::optional<std::string> value;
        // The argument is split at the first '=', so "--pitch=-3" gives the value "-3", and
        // "--tempo=" gives an empty value that parseNumber refuses.
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        // --bpm is a flag only in its bare form; "--bpm=x" falls through to the unknown-option
        // check.
        if (name == "--bpm" && !value) {
            if (line.command != Command::Info) return refuse("option '--bpm' belongs to info");
            line.showBpm = true;
            return true;
        }
        const bool known = name == "--tempo" || name == "--rate" || name == "--pitch" || name == "--quality" ||
                           name == "--from" || name == "--to" || name == "--output" || name == "--eq" || name == "--fx" ||
                           name == "--seconds";
        if (!known) return refuse("unknown option '" + name + "'");
        // There are three groups: --seconds belongs to levels; --output, --eq and --fx belong to
        // play and render; the rest belong to play, render and export. A known option on the wrong
        // command is refused before its value is read.
        const bool levels = name == "--seconds";
        const bool playing = name == "--output" || name == "--eq" || name == "--fx";
        if (levels && line.command != Command::Levels) return refuse("option '" + name + "' belongs to levels");
        if (playing && line.command != Command::Play && line.command != Command::Render)
            return refuse("option '" + name + "' belongs to play and render");
        if (!levels && !playing && line.command != Command::Play && line.command != Command::Render &&
            line.command != Command::Export)
            return refuse("option '" + name + "' belongs to play and render, and export");
        if (!value) {
            if (next_ + 1 >= arguments_.size()) return refuse("option '" + name + "' needs a value");
            // The next argument is taken whatever it looks like, so "--tempo -12.5" reads -12.5.
            // next_ moves past it, so the loop in run does not see it again.
            value = arguments_[++next_];
        }
        if (levels) {
            const auto seconds = parseNumber<uint32_t>(*value);
            // Whole seconds from 1 to 86400, which is one day.
            if (!seconds || *seconds == 0 || *seconds > 86400) return refuse("--seconds takes 1 to 86400 seconds");
            return setOnce(line.levelSeconds, *seconds, name);
        }
        return storeOption(name, *value, line.play);
    }

    bool storeOption(const std::string &name, const std::string &value, PlayOptions &play) {
        if (name == "--tempo" || name == "--rate") {
            const auto percent = parseNumber<float>(value);
            // -90.5 is below the range and "nan" fails isfinite, so both get this message.
            if (!percent || !std::isfinite(*percent) || *percent < -90.0f || *percent > 90.0f)
                return refuse(name + " takes a percentage from -90 to 90");
            // Tempo and rate share the range but keep separate slots, so each can be given once.
            return setOnce(name == "--tempo" ? play.tempoPercent : play.ratePercent, *percent, name);
        }
        if (name == "--pitch") {
            const auto pitch = parseNumber<int>(value);
            if (!pitch || *pitch < -50 || *pitch > 50) return refuse("--pitch takes whole semitones from -50 to 50");
            // The value is narrowed to int16_t only after the range check, so no value is cut.
            return setOnce(play.pitchSemitones, static_cast<int16_t>(*pitch), name);
        }
        if (name == "--quality") {
            if (value != "standard" && value != "high") return refuse("--quality takes standard or high");
            // The engine's stretch constant is stored, not the word.
            return setOnce(play.stretchQuality, static_cast<int16_t>(value == "high" ? DJ_STRETCH_HIGH : DJ_STRETCH_STANDARD), name);
        }
        if (name == "--eq") return storeBand(value, play);
        if (name == "--fx") {
            const auto *const found = std::find_if(std::begin(kEffectNames), std::end(kEffectNames),
                                                   [&](const char *known) { return value == known; });
            if (found == std::end(kEffectNames)) return refuse("--fx takes one of: " + effectNameList());
            // The effect type is the matching name's index in kEffectNames.
            const auto type = static_cast<int16_t>(found - std::begin(kEffectNames));
            // Effects are a list, not an optional, so repeats are checked here by type.
            if (std::find(play.effects.begin(), play.effects.end(), type) != play.effects.end())
                return refuse("--fx " + value + " given twice");
            play.effects.push_back(type);
            return true;
        }
        if (name == "--output") {
            const auto output = parseNumber<int>(value);
            // Any value from 0 to 32767 fits int16_t.
            if (!output || *output < 0 || *output > std::numeric_limits<int16_t>::max())
                return refuse("--output takes an output number from 'vlm devices'");
            // output has a default of 0 rather than an optional, so outputGiven_ records whether
            // it was given; checkOptions also uses it to refuse --output on render.
            if (outputGiven_) return refuse("option '" + name + "' given twice");
            outputGiven_ = true;
            play.output = static_cast<int16_t>(*output);
            return true;
        }
        // 0xFFFFFFFF means "to the end" to the engine, so it is not a time one can give.
        const auto ms = parseNumber<uint32_t>(value);
        if (!ms || *ms == std::numeric_limits<uint32_t>::max())
            return refuse(name + " takes a time in milliseconds");
        return setOnce(name == "--from" ? play.fromMs : play.toMs, *ms, name);
    }

    // "FREQ:BW:GAIN", each a whole number in its range.
    bool storeBand(const std::string &value, PlayOptions &play) {
        const auto first = value.find(':');
        // second stays npos unless there are two colons. A third colon lands in the gain text, so
        // "1000:12:6:1" makes the gain "6:1", which parseNumber refuses.
        const auto second = first == std::string::npos ? first : value.find(':', first + 1);
        const std::string_view text(value);
        std::optional<uint32_t> frequency;
        std::optional<int> bandwidth, gain;
        if (second != std::string::npos) {
            frequency = parseNumber<uint32_t>(text.substr(0, first));
            // The bandwidth is the text between the colons. In "1000:12:6", first is 4 and second
            // is 7, so the length is 7 - 4 - 1 = 2, giving "12".
            bandwidth = parseNumber<int>(text.substr(first + 1, second - first - 1));
            gain = parseNumber<int>(text.substr(second + 1));
        }
        if (!frequency || !bandwidth || !gain || *frequency < 80 || *frequency > 16000 || *bandwidth < 1 ||
            *bandwidth > 36 || *gain < -15 || *gain > 15)
            return refuse("--eq takes FREQ:BW:GAIN: 80 to 16000 Hz, 1 to 36 semitones, -15 to 15 dB");
        // The cap is checked after the band is found valid, so a 51st valid band is what gets this
        // message.
        if (play.bands.size() == kMaxBands) return refuse("--eq is given at most 50 times");
        play.bands.push_back({*frequency, static_cast<int16_t>(*bandwidth), static_cast<int16_t>(*gain)});
        return true;
    }

    static std::string effectNameList() {
        std::string list;
        // Builds comma-separated names in table order, for the --fx error.
        for (const char *name : kEffectNames) list += (list.empty() ? "" : ", ") + std::string(name);
        return list;
    }

    static constexpr std::size_t kMaxBands = 50;

    template <typename Value>
    bool setOnce(std::optional<Value> &slot, Value value, const std::string &name) {
        if (slot) return refuse("option '" + name + "' given twice");
        slot = value;
        return true;
    }

    bool takePositional(const std::vector<std::string> &positional, CommandLine &line) {
        std::size_t wanted = 0;
        // Every Command has a case, so wanted always comes from the command.
        switch (line.command) {
        case Command::Help:
        case Command::Devices:
        case Command::Inputs:
        case Command::Mixers: wanted = 0; break;
        case Command::Info:
        case Command::Bpm:
        case Command::Levels:
        case Command::Play: wanted = 1; break;
        case Command::Render:
        case Command::Export: wanted = 2; break;
        }
        if (positional.size() < wanted)
            return refuse(line.command == Command::Levels ? "missing input number" : "missing file name");
        // The first extra positional is named in the message.
        if (positional.size() > wanted) return refuse("unexpected argument '" + positional[wanted] + "'");
        if (line.command == Command::Levels) {
            // The input number is read only here, after the count check, and must lie between 0
            // and 32767.
            const auto input = parseNumber<int>(positional[0]);
            if (!input || *input < 0 || *input > std::numeric_limits<int16_t>::max())
                return refuse("levels takes an input number from 'vlm inputs'");
            line.input = static_cast<int16_t>(*input);
            return true;
        }
        // One positional is the file; render and export also take the output path second.
        if (wanted >= 1) line.file = positional[0];
        if (wanted == 2) line.renderPath = positional[1];
        return true;
    }

    bool checkOptions(const CommandLine &line) {
        const PlayOptions &play = line.play;
        // --to must be strictly greater than --from, so 500 and 500 are refused.
        if (play.fromMs && play.toMs && *play.toMs <= *play.fromMs) return refuse("--to must come after --from");
        if (line.command == Command::Render) {
            // Render plays on its own virtual WAV output, so any --output is refused.
            if (outputGiven_) return refuse("render plays on its own WAV output; --output belongs to play");
            // The path travels in a ';'-separated list of virtual outputs.
            if (line.renderPath.find(';') != std::string::npos)
                return refuse("the WAV path cannot contain ';'");
        }
        return true;
    }

    // The export format named by the written file's extension.
    bool takeExportFormat(CommandLine &line) {
        // extension() gives the last extension of the file name with its dot, so "dir.x/o.ogg"
        // gives ".ogg" and "out" gives an empty one.
        std::string extension = std::filesystem::path(line.renderPath).extension().string();
        // The extension is lowercased so ".FLAC" and ".Mp3" match. The unsigned char cast keeps
        // tolower defined for bytes above 127.
        for (char &c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        static constexpr std::pair<const char *, int32_t> kFormats[] = {
            {".wav", DJ_EXPORT_WAV}, {".flac", DJ_EXPORT_FLAC}, {".ogg", DJ_EXPORT_OGG_VORBIS},
            {".oga", DJ_EXPORT_OGG_VORBIS}, {".mp3", DJ_EXPORT_MP3}};
        // Both ".ogg" and ".oga" map to Ogg Vorbis.
        for (const auto &[known, format] : kFormats) {
            if (extension != known) continue;
            line.exportFormat = format;
            return true;
        }
        return refuse("export writes .wav, .flac, .ogg or .mp3 files; '" + line.renderPath + "' is none of them");
    }

    // This is a reference, so the Parser must not outlive the vector; parseCommandLine ensures
    // this by running it within one expression.
    const std::vector<std::string> &arguments_;
    // Index of the argument being read, shared by run and readOption.
    std::size_t next_ = 1;
    bool outputGiven_ = false;
    // The message of the first refusal, returned by run through fail.
    std::string error_;
};

}  // namespace

// A fresh Parser is made per call, so next_, outputGiven_ and error_ start clean.
ParseResult parseCommandLine(const std::vector<std::string> &arguments) { return Parser(arguments).run(); }

std::string usageText() {
    // The help text names the commands and options with their ranges; tests look for "it runs in
    // real time" and "faster than real time" in it.
    return "Usage: vlm COMMAND [ARGUMENTS]\n"
           "Command-line front end over the Velmor audio engine.\n"
           "\n"
           "Commands:\n"
           "  devices                     list the output devices and their numbers\n"
           "  info FILE [--bpm]           kind, duration, sample rate, channels, bitrate and tags;\n"
           "                              --bpm also detects the tempo (as 'vlm bpm')\n"
           "  bpm FILE                    the detected tempo in beats per minute, from 10 s into\n"
           "                              the sound for 30 s\n"
           "  play FILE [OPTIONS]         play on an output; returns when the sound ends,\n"
           "                              Ctrl-C stops it\n"
           "                              FILE may be an http://, https:// or ftp:// address (a\n"
           "                              file or a radio; --tempo and --pitch do not apply)\n"
           "  render FILE OUT.wav [OPTIONS]\n"
           "                              play through a virtual WAV output into OUT.wav: the file\n"
           "                              holds exactly what the engine played; it runs in real time\n"
           "  export FILE OUT [OPTIONS]   write the sound (or --from/--to of it) at --tempo, --rate,\n"
           "                              --pitch and --quality into OUT, faster than real time; the\n"
           "                              format follows OUT's extension: .wav, .flac, .ogg or .mp3\n"
           "  inputs                      list the input devices and their lines with levels\n"
           "  levels INPUT [--seconds N]  live level meter of an input (number from 'vlm inputs');\n"
           "                              Ctrl-C (or the end of N seconds) stops it\n"
           "  mixers                      list the sound-card mixers and their volumes\n"
           "  help, --help, -h            this text\n"
           "\n"
           "Options of play, render and export (--output, --eq and --fx not of export):\n"
           "  --tempo PCT                 speed without pitch change, -90 to 90 percent\n"
           "  --rate PCT                  speed and pitch together, -90 to 90 percent\n"
           "  --pitch SEMITONES           pitch without speed change, -50 to 50\n"
           "  --quality standard|high     how tempo and pitch stretch: standard (low latency) or high\n"
           "                              (finer transients)\n"
           "  --from MS, --to MS          play only this range, in ms of the sound's own time\n"
           "  --output N                  play only: output number from 'vlm devices' (default 0)\n"
           "  --eq FREQ:BW:GAIN           an equalizer band: centre 80 to 16000 Hz, width 1 to 36\n"
           "                              semitones, gain -15 to 15 dB (repeatable, up to 50)\n"
           "  --fx NAME                   an effect with its default settings (repeatable): chorus,\n"
           "                              compressor, distortion, echo, flanger, gargle, room, parameq,\n"
           "                              reverb\n"
           "\n"
           "Exit status: 0 success, 1 engine error (its result code is printed), 2 bad usage,\n"
           "130 stopped by Ctrl-C.\n";
}

}  // namespace velmor::vlm

// The vlm command line: which lines are taken, what they mean, and which are refused and why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "dj_api.h"

namespace velmor::vlm {
namespace {

using Args = std::vector<std::string>;

// One line that parseCommandLine must refuse, with a fragment its error has to contain. Checking
// only a fragment lets the rest of the message change without breaking the test.
struct Refused {
    Args args;
    // Matched with find, so it only needs to be a substring: "missing file" matches "missing file
    // name", and "-90 to 90" matches "--tempo takes a percentage from -90 to 90".
    std::string reasonContains;
};

// Value-parameterised fixture, so each Refused case runs as its own test and fails on its own.
class RefusedLine : public ::testing::TestWithParam<Refused> {};

// A refused line must give no command line at all. The actual error is printed on failure, so a
// changed wording is easy to spot.
TEST_P(RefusedLine, GivesAReason) {
    const ParseResult result = parseCommandLine(GetParam().args);
    EXPECT_FALSE(result.commandLine);
    EXPECT_NE(result.error.find(GetParam().reasonContains), std::string::npos) << result.error;
}

// Some cases sit right on an edge. "--to 4294967295" is the largest uint32, which the parser keeps
// for "to the end", while 4294967296 overflows. "--output 40000" is above int16's 32767. "nan" and
// "10x" fail the finite and whole-text checks. "--fx echo --fx=echo" shows that both option forms
// count toward "given twice". "--output" on export is refused as an option of play and render
// only.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, RefusedLine,
    ::testing::Values(Refused{{}, "no command"}, Refused{{"tempo", "a.mp3"}, "unknown command 'tempo'"},
                      Refused{{"bpm"}, "missing file"}, Refused{{"bpm", "a.wav", "--bpm"}, "belongs to info"},
                      Refused{{"info"}, "missing file"}, Refused{{"info", "a.wav", "b.wav"}, "unexpected argument 'b.wav'"},
                      Refused{{"devices", "x"}, "unexpected argument"}, Refused{{"render", "a.wav"}, "missing file"},
                      Refused{{"play", "a.wav", "--tempo"}, "needs a value"},
                      Refused{{"play", "a.wav", "--tempo", "91"}, "-90 to 90"},
                      Refused{{"play", "a.wav", "--tempo", "-90.5"}, "-90 to 90"},
                      Refused{{"play", "a.wav", "--tempo", "nan"}, "-90 to 90"},
                      Refused{{"play", "a.wav", "--tempo", "10x"}, "-90 to 90"},
                      Refused{{"play", "a.wav", "--pitch", "1.5"}, "whole semitones"},
                      Refused{{"play", "a.wav", "--pitch=-51"}, "whole semitones"},
                      Refused{{"play", "a.wav", "--from", "-1"}, "milliseconds"},
                      Refused{{"play", "a.wav", "--to", "4294967295"}, "milliseconds"},
                      Refused{{"play", "a.wav", "--to", "4294967296"}, "milliseconds"},
                      Refused{{"play", "a.wav", "--from", "500", "--to", "500"}, "--to must come after --from"},
                      Refused{{"play", "a.wav", "--output", "40000"}, "output number"},
                      Refused{{"play", "a.wav", "--pitch", "1", "--pitch", "2"}, "given twice"},
                      Refused{{"play", "a.wav", "--speed", "2"}, "unknown option '--speed'"},
                      Refused{{"info", "a.wav", "--tempo", "5"}, "belongs to play and render"},
                      Refused{{"render", "a.wav", "o.wav", "--output", "1"}, "--output belongs to play"},
                      Refused{{"render", "a.wav", "o.wav;null"}, "cannot contain ';'"},
                      Refused{{"play", "a.wav", "--eq", "79:12:6"}, "FREQ:BW:GAIN"},
                      Refused{{"play", "a.wav", "--eq", "1000:37:6"}, "FREQ:BW:GAIN"},
                      Refused{{"play", "a.wav", "--eq", "1000:12:16"}, "FREQ:BW:GAIN"},
                      Refused{{"play", "a.wav", "--eq", "1000:12"}, "FREQ:BW:GAIN"},
                      Refused{{"play", "a.wav", "--eq", "1000:12:6:1"}, "FREQ:BW:GAIN"},
                      Refused{{"play", "a.wav", "--fx", "wahwah"}, "one of: chorus"},
                      Refused{{"play", "a.wav", "--quality", "best"}, "standard or high"},
                      Refused{{"info", "a.wav", "--quality", "high"}, "belongs to play and render"},
                      Refused{{"play", "a.wav", "--fx", "echo", "--fx=echo"}, "given twice"},
                      Refused{{"levels"}, "missing input number"}, Refused{{"levels", "x"}, "input number"},
                      Refused{{"levels", "-1"}, "input number"}, Refused{{"levels", "0", "--seconds", "0"}, "1 to 86400"},
                      Refused{{"levels", "0", "--tempo", "5"}, "belongs to play and render"},
                      Refused{{"play", "a.wav", "--seconds", "5"}, "belongs to levels"},
                      Refused{{"inputs", "0"}, "unexpected argument"}, Refused{{"mixers", "x"}, "unexpected argument"},
                      Refused{{"export", "a.wav"}, "missing file"},
                      Refused{{"export", "a.wav", "out.aiff"}, ".wav, .flac, .ogg or .mp3"},
                      Refused{{"export", "a.wav", "out"}, ".wav, .flac, .ogg or .mp3"},
                      Refused{{"export", "a.wav", "o.wav", "--fx", "echo"}, "belongs to play and render"},
                      Refused{{"export", "a.wav", "o.wav", "--output", "1"}, "belongs to play and render"},
                      Refused{{"export", "a.wav", "o.wav", "--rate", "-91"}, "-90 to 90"},
                      Refused{{"info", "a.wav", "--rate", "5"}, "and export"}));

// Help has three spellings, and info sets showBpm only when --bpm is given. --bpm may come before
// the file because options and file names are told apart in a single pass, not by position.
TEST(CommandLine, HelpDevicesAndInfo) {
    for (const Args &args : {Args{"--help"}, Args{"-h"}, Args{"help"}}) {
        const ParseResult help = parseCommandLine(args);
        ASSERT_TRUE(help.commandLine) << args[0];
        EXPECT_EQ(help.commandLine->command, Command::Help);
    }
    EXPECT_EQ(parseCommandLine({"devices"}).commandLine->command, Command::Devices);
    const ParseResult info = parseCommandLine({"info", "song.mp3"});
    ASSERT_TRUE(info.commandLine);
    EXPECT_EQ(info.commandLine->command, Command::Info);
    EXPECT_EQ(info.commandLine->file, "song.mp3");
    EXPECT_FALSE(info.commandLine->showBpm);
    const ParseResult infoBpm = parseCommandLine({"info", "--bpm", "song.mp3"});
    ASSERT_TRUE(infoBpm.commandLine) << infoBpm.error;
    EXPECT_TRUE(infoBpm.commandLine->showBpm);
    const ParseResult bpm = parseCommandLine({"bpm", "song.mp3"});
    ASSERT_TRUE(bpm.commandLine) << bpm.error;
    EXPECT_EQ(bpm.commandLine->command, Command::Bpm);
    EXPECT_EQ(bpm.commandLine->file, "song.mp3");
}

// Options come before and after the file, in both "--name value" and "--name=value" forms. "-12.5"
// is taken as the value of --tempo because the parser consumes the next argument as the value
// without looking at it.
TEST(CommandLine, PlayWithEveryOptionInBothForms) {
    const ParseResult result = parseCommandLine(
        {"play", "--tempo", "-12.5", "song.ogg", "--pitch=-3", "--from", "1000", "--to=2500", "--output", "2",
         "--quality", "high"});
    ASSERT_TRUE(result.commandLine) << result.error;
    const CommandLine &line = *result.commandLine;
    EXPECT_EQ(line.command, Command::Play);
    EXPECT_EQ(line.file, "song.ogg");
    EXPECT_FLOAT_EQ(line.play.tempoPercent.value(), -12.5f);
    EXPECT_EQ(line.play.pitchSemitones.value(), -3);
    EXPECT_EQ(line.play.fromMs.value(), 1000u);
    EXPECT_EQ(line.play.toMs.value(), 2500u);
    EXPECT_EQ(line.play.output, 2);
    // --quality is stored as the engine's stretch constant, not as the word.
    EXPECT_EQ(line.play.stretchQuality.value(), DJ_STRETCH_HIGH);
}

// Bands keep the order they were given, even with --fx options between them. 80:1:-15 and
// 16000:36:15 are the inclusive limits of each field.
TEST(CommandLine, BandsInOrderAndEffectsByName) {
    const ParseResult result = parseCommandLine(
        {"render", "in.wav", "out.wav", "--eq", "80:1:-15", "--fx", "echo", "--eq=16000:36:15", "--fx=room"});
    ASSERT_TRUE(result.commandLine) << result.error;
    const PlayOptions &play = result.commandLine->play;
    ASSERT_EQ(play.bands.size(), 2u);
    EXPECT_EQ(play.bands[0].frequency, 80u);
    EXPECT_EQ(play.bands[0].bandwidth, 1);
    EXPECT_EQ(play.bands[0].gain, -15);
    EXPECT_EQ(play.bands[1].frequency, 16000u);
    // Effects are kept as their index in the parser's effect name table, in the order given: echo,
    // then room here.
    EXPECT_EQ(play.effects, (std::vector<int16_t>{3, 6}));
    Args fifty{"play", "a.wav"};
    // Fifty-one identical bands: identical bands are not refused as duplicates; only the
    // fifty-first is refused, by the cap of 50.
    for (int i = 0; i < 51; ++i) fifty.insert(fifty.end(), {"--eq", "1000:12:3"});
    EXPECT_NE(parseCommandLine(fifty).error.find("at most 50"), std::string::npos);
}

// A play line with only a file must leave every optional setting empty and use output 0, so
// nothing is asked of the engine beyond playing.
TEST(CommandLine, PlayDefaultsChangeNothing) {
    const ParseResult result = parseCommandLine({"play", "song.wav"});
    ASSERT_TRUE(result.commandLine);
    const PlayOptions &play = result.commandLine->play;
    EXPECT_FALSE(play.tempoPercent || play.pitchSemitones || play.stretchQuality || play.fromMs || play.toMs);
    EXPECT_TRUE(play.bands.empty() && play.effects.empty());
    EXPECT_EQ(play.output, 0);
}

// Render takes the source first and the WAV path second. 90 percent, -50 semitones and 0 ms are
// the inclusive ends of their ranges and must be accepted.
TEST(CommandLine, RenderTakesTheSourceThenTheWavPathAndTheLimitsOfTheRanges) {
    const ParseResult result =
        parseCommandLine({"render", "in.flac", "out.wav", "--tempo", "90", "--pitch", "-50", "--from", "0"});
    ASSERT_TRUE(result.commandLine) << result.error;
    EXPECT_EQ(result.commandLine->command, Command::Render);
    EXPECT_EQ(result.commandLine->file, "in.flac");
    EXPECT_EQ(result.commandLine->renderPath, "out.wav");
    EXPECT_FLOAT_EQ(result.commandLine->play.tempoPercent.value(), 90.0f);
    EXPECT_EQ(result.commandLine->play.fromMs.value(), 0u);
}

// The format comes from the last extension only, compared without case. "o.FLAC" and "o.Mp3" are
// accepted, the dot in the folder "dir.x" is ignored, and ".oga" maps to Ogg Vorbis like ".ogg".
TEST(CommandLine, ExportTakesItsFormatFromTheWrittenFilesExtension) {
    const std::pair<const char *, int32_t> formats[] = {{"o.wav", DJ_EXPORT_WAV},
                                                        {"o.FLAC", DJ_EXPORT_FLAC},
                                                        {"dir.x/o.ogg", DJ_EXPORT_OGG_VORBIS},
                                                        {"o.oga", DJ_EXPORT_OGG_VORBIS},
                                                        {"o.Mp3", DJ_EXPORT_MP3}};
    for (const auto &[path, format] : formats) {
        // --rate and --quality are options export shares with play and render; --rate is given
        // here in the '=' form.
        const ParseResult result = parseCommandLine({"export", "in.mp3", path, "--rate=-20", "--quality", "high"});
        ASSERT_TRUE(result.commandLine) << path << ": " << result.error;
        EXPECT_EQ(result.commandLine->command, Command::Export);
        EXPECT_EQ(result.commandLine->renderPath, path);
        EXPECT_EQ(result.commandLine->exportFormat, format) << path;
        EXPECT_FLOAT_EQ(result.commandLine->play.ratePercent.value(), -20.0f);
        EXPECT_EQ(result.commandLine->play.stretchQuality.value(), DJ_STRETCH_HIGH);
    }
}

// inputs and mixers take no arguments. levels takes one input number, and without --seconds
// levelSeconds stays empty, which the meter reads as no time limit.
TEST(CommandLine, InputsLevelsAndMixers) {
    EXPECT_EQ(parseCommandLine({"inputs"}).commandLine->command, Command::Inputs);
    EXPECT_EQ(parseCommandLine({"mixers"}).commandLine->command, Command::Mixers);
    const ParseResult meter = parseCommandLine({"levels", "3", "--seconds=2"});
    ASSERT_TRUE(meter.commandLine) << meter.error;
    EXPECT_EQ(meter.commandLine->command, Command::Levels);
    EXPECT_EQ(meter.commandLine->input, 3);
    EXPECT_EQ(meter.commandLine->levelSeconds.value(), 2u);
    EXPECT_FALSE(parseCommandLine({"levels", "0"}).commandLine->levelSeconds);
}

// The usage text must describe render as real time and export as faster, and must not mention
// anything "not offered".
TEST(CommandLine, HelpSaysRenderIsRealTimeAndExportFaster) {
    const std::string usage = usageText();
    EXPECT_NE(usage.find("it runs in real time"), std::string::npos);
    EXPECT_NE(usage.find("faster than real time"), std::string::npos);
    EXPECT_EQ(usage.find("not offered"), std::string::npos) << "every command it lists is offered";
}

}  // namespace
}  // namespace velmor::vlm

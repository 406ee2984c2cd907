// The vlm commands end to end on the engine: render checked as sound, info on a generated
// file, devices on virtual outputs, and engine failures reported with exit status 1.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "engine_session.h"
#include "fixtures.h"
#include "loopback_handlers.h"
#include "signal.h"

namespace velmor::vlm {
namespace {

using test::Audio;

// A private temp folder (the engine's own folder lands in it) and runtime folder per test.
class Commands : public ::testing::Test {
protected:
    // Each test gets its own TMPDIR and XDG_RUNTIME_DIR inside its temp folder. The runtime folder
    // is made owner-only (0700), the mode the XDG base directory rules require of a runtime
    // folder.
    void SetUp() override {
        const auto tmp = dir.path() / "tmp";
        const auto runtime = dir.path() / "runtime";
        std::filesystem::create_directory(tmp);
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        // The guards live in optionals so they can be created here, after the folders exist,
        // rather than when the fixture is constructed.
        tmpEnv.emplace("TMPDIR", tmp.string());
        runtimeEnv.emplace("XDG_RUNTIME_DIR", runtime.string());
    }

    // Both streams are emptied first so each check sees only this command's output. The result is
    // runCommand's exit status.
    int run(const std::vector<std::string> &arguments) {
        out.str({});
        err.str({});
        return runCommand(arguments, out, err);
    }

    // Writes a 16-bit WAV sine into the test folder and returns its path. A failed write is
    // recorded, but the test goes on.
    std::string tone(const std::string &name, double hz, double seconds) {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(test::writeAudio(path, test::sine(hz, seconds), test::FileFormat::Wav16));
        return path;
    }

    struct Heard {
        double seconds = 0;
        double hz = 0;
    };
    // Length of the sounding part of a rendering and its frequency away from the edges.
    static Heard listen(const std::string &path) {
        const Audio audio = test::readAudio(path);
        const std::vector<float> left = test::channel(audio, 0);
        // The edges are where the left channel first and last rises above 0.05. A negative first
        // means nothing did, so a silent file reads as zero seconds and zero Hz.
        const int64_t first = test::firstAbove(left, 0.05f);
        const int64_t last = test::lastAbove(left, 0.05f);
        if (first < 0) return {};
        // A 50 ms margin (2205 frames at 44100 Hz) is cut from both ends, so the onset and fade of
        // the sound do not skew the frequency estimate.
        const int64_t margin = audio.rate / 20;
        const std::vector<float> middle = test::channel(audio, 0, first + margin, last - margin);
        // Length counts frames inclusively: first 0 and last 27562 at 44100 Hz give 27563 / 44100
        // ≈ 0.625 s.
        return {static_cast<double>(last - first + 1) / audio.rate, test::frequency(middle, audio.rate)};
    }

    // Owns the test's files; tones and renderings are written here.
    test::TempDir dir;
    std::optional<ScopedEnvironment> tmpEnv;
    std::optional<ScopedEnvironment> runtimeEnv;
    // These capture what runCommand prints; run clears them before each command.
    std::ostringstream out;
    std::ostringstream err;
};

// At -20% tempo the 0.5 s tone lasts 0.5 / 0.8 = 0.625 s, while its pitch must stay at 440 Hz.
TEST_F(Commands, RenderAtReducedTempoStretchesWithoutChangingThePitch) {
    const std::string source = tone("tone.wav", 440.0, 0.5);
    const std::string rendered = (dir / "slow.wav").string();
    ASSERT_EQ(run({"render", source, rendered, "--tempo", "-20"}), kSuccess) << err.str();
    const Heard heard = listen(rendered);
    EXPECT_NEAR(heard.seconds, 0.625, 0.03);
    EXPECT_NEAR(heard.hz, 440.0, 2.0);
}

// The range 200 to 500 ms is 0.3 s of sound, and +12 semitones doubles 440 Hz to 880 Hz.
TEST_F(Commands, RenderOfARangeAnOctaveUp) {
    const std::string source = tone("tone.wav", 440.0, 0.8);
    const std::string rendered = (dir / "range.wav").string();
    ASSERT_EQ(run({"render", source, rendered, "--pitch", "12", "--from", "200", "--to", "500"}), kSuccess)
        << err.str();
    const Heard heard = listen(rendered);
    EXPECT_NEAR(heard.seconds, 0.3, 0.03);
    EXPECT_NEAR(heard.hz, 880.0, 4.0);
}

TEST_F(Commands, ExportWritesTheSectionAtTheSpeedAndPitchAsked) {
    const std::string source = tone("tone.wav", 440.0, 4.0);
    struct Case {
        std::vector<std::string> options;
        const char *name;
        double seconds, hz;
    };
    // slow.flac plays 2 s (1000 to 3000 ms) at -20% tempo, giving 2 / 0.8 = 2.5 s, still at 440
    // Hz. low.ogg plays the first 2 s at -20% rate, giving 2.5 s at 440 × 0.8 = 352 Hz. high.wav
    // keeps all 4 s and goes an octave up to 880 Hz.
    const Case cases[] = {
        {{"--tempo", "-20", "--from", "1000", "--to", "3000"}, "slow.flac", 2.5, 440.0},
        {{"--rate", "-20", "--to", "2000"}, "low.ogg", 2.5, 352.0},
        {{"--pitch", "12", "--quality", "high"}, "high.wav", 4.0, 880.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string written = (dir / c.name).string();
        std::vector<std::string> arguments{"export", source, written};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(run(arguments), kSuccess) << err.str();
        EXPECT_NE(out.str().find("Wrote"), std::string::npos);
        const Audio audio = test::readAudio(written);
        // This measures the whole file, so export may add at most 20 ms of leading or trailing
        // silence.
        EXPECT_NEAR(audio.seconds(), c.seconds, 0.02);
        const Heard heard = listen(written);
        EXPECT_NEAR(heard.hz, c.hz, 2.0);
    }
    // A missing parent folder is an engine error with a readable reason, and export must not
    // create the folder.
    EXPECT_EQ(run({"export", source, (dir / "none" / "out.wav").string()}), kEngineError);
    EXPECT_NE(err.str().find("cannot be created or written"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(dir / "none"));
}

// A 0.5 s 16-bit stereo tone at 44100 Hz gives 44100 × 16 × 2 = 1411200 bit/s, shown as 1411
// kbit/s.
TEST_F(Commands, InfoOfAGeneratedWaveFile) {
    const std::string source = tone("tone.wav", 440.0, 0.5);
    ASSERT_EQ(run({"info", source}), kSuccess) << err.str();
    const std::string text = out.str();
    for (const char *line : {"Kind: WAVE\n", "Duration: 0:00.500 (500 ms)\n", "Sample rate: 44100 Hz\n",
                             "Channels: 2\n", "Bitrate: 1411 kbit/s\n", "Format: PCM; "})
        EXPECT_NE(text.find(line), std::string::npos) << "missing '" << line << "' in:\n" << text;
}

// A 30 s click track at 128.5 BPM. The bpm output is read back with sscanf and must be within half
// a beat.
TEST_F(Commands, BpmOfAClickTrackAndInfoWithBpm) {
    const std::string path = (dir / "clicks.wav").string();
    ASSERT_TRUE(test::writeAudio(path, test::clicks(128.5, 30.0), test::FileFormat::Wav16));
    ASSERT_EQ(run({"bpm", path}), kSuccess) << err.str();
    double bpm = 0.0;
    ASSERT_EQ(std::sscanf(out.str().c_str(), "BPM: %lf", &bpm), 1) << out.str();
    EXPECT_NEAR(bpm, 128.5, 0.5);

    ASSERT_EQ(run({"info", "--bpm", path}), kSuccess) << err.str();
    EXPECT_NE(out.str().find("Kind: WAVE\n"), std::string::npos) << out.str();
    // Only "128." is required, so the decimals of the reported tempo may vary.
    EXPECT_NE(out.str().find("BPM: 128."), std::string::npos) << out.str();

    // Silence has no tempo.
    const std::string quiet = (dir / "silence.wav").string();
    ASSERT_TRUE(test::writeAudio(quiet, test::silence(30.0), test::FileFormat::Wav16));
    ASSERT_EQ(run({"bpm", quiet}), kSuccess) << err.str();
    // The whole output must be this single line, with no number.
    EXPECT_EQ(out.str(), "BPM: none\n");
}

// An ID3v1 block: "TAG", title, artist, album (30 bytes each), year (4), comment (28), 0, track,
// genre.
std::vector<uint8_t> id3v1(const std::string &title, const std::string &artist, uint8_t track, uint8_t genre) {
    // 128 zero bytes. Each text field relies on the zero fill for its padding, which also leaves
    // the zero byte before the track.
    std::vector<uint8_t> tag(128, 0);
    const auto put = [&](std::size_t at, const std::string &text) { std::copy(text.begin(), text.end(), tag.begin() + at); };
    put(0, "TAG");
    put(3, title);
    put(33, artist);
    // The year field, 4 bytes at offset 93, right after the three 30-byte fields.
    put(93, "2026");
    // The last two bytes: the track, then the genre.
    tag[126] = track;
    tag[127] = genre;
    return tag;
}

TEST_F(Commands, InfoOfAnMp3ReadsItsId3v1Tag) {
    const auto path = dir / "tagged.mp3";
    // MP3 needs an encoder that may be absent, so the test is skipped rather than failed.
    if (!test::writeAudio(path, test::sine(440.0, 0.5), test::FileFormat::Mp3)) GTEST_SKIP() << "no MP3 encoder";
    std::vector<uint8_t> bytes = test::readBytes(path);
    const std::vector<uint8_t> tag = id3v1("Tone", "Someone", 5, 13);
    // A copy, so the second case below can start again from the untagged bytes.
    std::vector<uint8_t> tagged = bytes;
    // The tag is appended at the end of the file, where an ID3v1 block lives.
    tagged.insert(tagged.end(), tag.begin(), tag.end());
    test::writeBytes(path, tagged);

    ASSERT_EQ(run({"info", path.string()}), kSuccess) << err.str();
    std::string text = out.str();
    for (const char *line : {"Kind: MP3\n", "Sample rate: 44100 Hz\n", "Title: Tone\n", "Artist: Someone\n",
                             "Year: 2026\n", "Track: 5\n", "Genre: Pop\n"})
        EXPECT_NE(text.find(line), std::string::npos) << "missing '" << line << "' in:\n" << text;

    // The blank genre (255) names no genre.
    tagged = bytes;
    const std::vector<uint8_t> blank = id3v1("Tone", "Someone", 5, 255);
    tagged.insert(tagged.end(), blank.begin(), blank.end());
    test::writeBytes(path, tagged);
    ASSERT_EQ(run({"info", path.string()}), kSuccess) << err.str();
    text = out.str();
    EXPECT_EQ(text.find("Genre"), std::string::npos) << text;
}

TEST_F(Commands, InfoOfFormatsTheFileKindsCannotName) {
    // A FLAC file with comments: its platform type, rate and channels, an average bitrate and
    // its titles; never the engine's "unknown kind" code.
    const auto path = dir / "tagged.flac";
    // Written directly with libsndfile as mono 48 kHz 16-bit FLAC, with title and artist comments,
    // to check a kind other than WAVE and MP3.
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(file);
    sf_set_string(file, SF_STR_TITLE, "Flac Title");
    sf_set_string(file, SF_STR_ARTIST, "Flac Artist");
    const Audio tone = test::sine(440.0, 0.5, 48000, 1);
    // 0.5 s at 48000 Hz is 24000 frames, which info must report as 500 ms.
    sf_writef_float(file, tone.samples.data(), tone.frames());
    sf_close(file);

    ASSERT_EQ(run({"info", path.string()}), kSuccess) << err.str();
    const std::string text = out.str();
    for (const char *line : {"Kind: FLAC\n", "Duration: 0:00.500 (500 ms)\n", "Sample rate: 48000 Hz\n", "Channels: 1\n",
                             "Title: Flac Title\n", "Artist: Flac Artist\n"})
        EXPECT_NE(text.find(line), std::string::npos) << "missing '" << line << "' in:\n" << text;
    EXPECT_EQ(text.find("-21"), std::string::npos) << text;
    EXPECT_EQ(text.find("Bitrate: unknown"), std::string::npos) << text;
}

TEST_F(Commands, InfoSaysWhyAPathIsNoSoundFile) {
    const std::string list = (dir / "set.m3u8").string();
    // A play list holding one line that names a file; info must recognise it as a list, not as
    // sound.
    test::writeBytes(list, {'a', '.', 'w', 'a', 'v', '\n'});
    const struct {
        std::string path;
        const char *says;
    } cases[] = {{(dir / "missing.wav").string(), "no such file"},
                 {dir.path().string(), "is a folder"},
                 {list, "is a play list"}};
    // Each path fails with exit status 1 and an explanation specific to what the path is.
    for (const auto &c : cases) {
        EXPECT_EQ(run({"info", c.path}), kEngineError) << c.path;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
}

// Addresses on 127.0.0.1: an MP3 file rendered as sound, a radio's headers and title, a port where
// nothing listens.
TEST_F(Commands, AddressesArePlayedAndDescribed) {
    const auto mp3 = dir / "tone.mp3";
    if (!test::writeAudio(mp3, test::sine(440.0, 0.5), test::FileFormat::Mp3)) GTEST_SKIP() << "no MP3 encoder";
    // Serves the MP3 bytes over HTTP on loopback, so rendering an address is checked with the same
    // listen measure as a file.
    test::LoopbackServer server(test::fileServer(test::readBytes(mp3)));
    const std::string rendered = (dir / "heard.wav").string();
    ASSERT_EQ(run({"render", server.url("/tone.mp3"), rendered}), kSuccess) << err.str();
    const Heard heard = listen(rendered);
    // The tolerance here is 50 ms, wider than the 30 ms used for WAV sources.
    EXPECT_NEAR(heard.seconds, 0.5, 0.05);
    EXPECT_NEAR(heard.hz, 440.0, 2.0);

    // A loopback radio whose stream carries the title "On Air". info must print its icy-name
    // header and the StreamTitle metadata.
    test::Radio radio(test::readBytes(mp3), {"On Air"});
    ASSERT_EQ(run({"info", radio.url()}), kSuccess) << err.str();
    for (const char *line : {"Kind: MP3\n", "Header: icy-name: Loopback Radio\n", "Metadata: StreamTitle='On Air'\n"})
        EXPECT_NE(out.str().find(line), std::string::npos) << "missing '" << line << "' in:\n" << out.str();

    // A port with no listener: the connection failure must surface as the engine's result code,
    // with exit status 1.
    const std::string closed = "http://127.0.0.1:" + std::to_string(test::closedLoopbackPort()) + "/";
    EXPECT_EQ(run({"render", closed, (dir / "none.wav").string()}), kEngineError);
    EXPECT_NE(err.str().find("dj result -15"), std::string::npos) << err.str();
}

TEST_F(Commands, EngineFailuresExitWithOneAndTheResultCode) {
    const std::string damaged = (dir / "damaged.wav").string();
    // 64 bytes of 0x5A, which info must fail to read, reporting the engine's result code.
    test::writeBytes(damaged, std::vector<uint8_t>(64, 0x5A));
    EXPECT_EQ(run({"info", damaged}), kEngineError);
    EXPECT_NE(err.str().find("dj result -6"), std::string::npos) << err.str();

    const std::string source = tone("tone.wav", 440.0, 0.2);
    // The output folder does not exist, so render fails. Only the "dj result" prefix is checked,
    // not the code.
    const std::string unwritable = (dir / "no-such-folder" / "out.wav").string();
    EXPECT_EQ(run({"render", source, unwritable}), kEngineError);
    EXPECT_NE(err.str().find("dj result"), std::string::npos) << err.str();
}

TEST_F(Commands, DevicesListsTheVirtualOutputsInOrder) {
    // Two virtual outputs in a ';'-separated list, a WAV file and a null output; this is why
    // render paths may not contain ';'. devices must start with output 0 and list output 1 on a
    // later line.
    ScopedEnvironment outputs("VELMOR_VIRTUAL_OUTPUTS", "wav:" + (dir / "a.wav").string() + ";null");
    ASSERT_EQ(run({"devices"}), kSuccess) << err.str();
    const std::string text = out.str();
    EXPECT_EQ(text.find("0: "), 0u) << text;
    EXPECT_NE(text.find("a.wav"), std::string::npos) << text;
    EXPECT_NE(text.find("\n1: "), std::string::npos) << text;
}

TEST_F(Commands, InputsListsAVirtualInputAndLevelsMetersIt) {
    // 441 Hz at 44100 Hz is exactly 100 samples a cycle; the amplitude is 1.0 before scaling.
    Audio tone = test::sine(441.0, 0.2, 44100, 2, 1.0);
    // Samples are interleaved, so even indexes are left (scaled to half) and odd ones are right
    // (scaled to a quarter); the meter must read 50% and 25%.
    for (size_t i = 0; i < tone.samples.size(); ++i) tone.samples[i] *= i % 2 == 0 ? 0.5f : 0.25f;
    const std::string path = (dir / "in.wav").string();
    ASSERT_TRUE(test::writeAudio(path, tone, test::FileFormat::Wav16));
    ScopedEnvironment inputs("VELMOR_VIRTUAL_INPUTS", path);

    ASSERT_EQ(run({"inputs"}), kSuccess) << err.str();
    // The whole listing from its start: the one virtual input, named with its path, and its single
    // line at 100%, marked as the default.
    EXPECT_EQ(out.str().find("0: Virtual input 1 (" + path + ")\n   line 0: Line, level 100% (on)\n"), 0u) << out.str();

    ASSERT_EQ(run({"levels", "0", "--seconds", "1"}), kSuccess) << err.str();
    const std::string meter = out.str();
    // The meter redraws in place after '\r', so the text after the last '\r' is the final reading.
    const size_t last = meter.rfind('\r');
    ASSERT_NE(last, std::string::npos) << meter;
    const std::string full(15, '#'), half(7, '#');
    // The bars are thirty characters: half scale fills 15 with 15 dots, a quarter fills 7 with 23
    // dots, and each percent is right-aligned in three places.
    EXPECT_EQ(meter.substr(last + 1), "L [" + full + std::string(15, '.') + "]  50%  R [" + half + std::string(23, '.') + "]  25%\n")
        << meter.substr(last + 1);

    // Input 5 does not exist, so adding a recorder fails and its code is printed.
    EXPECT_EQ(run({"levels", "5"}), kEngineError);
    EXPECT_NE(err.str().find("dj result -49"), std::string::npos) << err.str();
}

// A refused command line exits with status 2, points to vlm --help, and writes nothing to standard
// output.
TEST_F(Commands, BadUsageRunsNoEngineAndExitsWithTwo) {
    EXPECT_EQ(run({"render", "a.wav"}), kBadUsage);
    EXPECT_NE(err.str().find("vlm --help"), std::string::npos);
    EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace velmor::vlm

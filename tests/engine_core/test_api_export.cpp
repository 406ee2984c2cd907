// Export of a player's sound into a file, as a host sees it: the section at the player's speed
// and pitch, the formats read back, progress and end events, cancel and write failures that
// leave no file under the target name.
#include "test_playback_fixture.h"

#include <fstream>
#include <set>

namespace velmor::test {
namespace {

using namespace std::chrono_literals;

// Adds three helpers for the export tests. awaitExport returns the result carried by the first
// export end event. names lists a folder. exports gives a folder that holds only exported files,
// so leftover or temporary files show up in the count.
class ExportTest : public PlaybackTest {
protected:
    // Waits for the export's end event; its data, or DJ_ERR_OTHER after the time-out.
    int32_t awaitExport(std::chrono::seconds timeout = 120s) {
        // With a count of 1 the wait ends once any end event is recorded, and the scan returns the
        // first one. A test that exports more than once therefore clears the recorder before each
        // export.
        if (!waitForEvent(DJ_EVENT_EXPORT_FINISHED, 1, timeout)) return DJ_ERR_OTHER;
        for (const RecordedEvent &e : events.events())
            if (e.event == DJ_EVENT_EXPORT_FINISHED) return e.data;
        return DJ_ERR_OTHER;
    }

    // The names in `folder`.
    static std::set<std::string> names(const std::filesystem::path &folder) {
        std::set<std::string> found;
        // Subfolders are listed too, so a folder created by an export would show up as a name.
        for (const auto &entry : std::filesystem::directory_iterator(folder)) found.insert(entry.path().filename());
        return found;
    }

    // A folder of its own for the exported files, so that a stray temporary file shows.
    std::filesystem::path exports() {
        // create_directories leaves an existing folder as it is, so repeated calls in one test
        // return the same folder with its files kept.
        const auto folder = host.file("exports");
        std::filesystem::create_directories(folder);
        return folder;
    }
};

TEST_F(ExportTest, SectionAtReducedTempoLastsLongerAtTheOriginalPitch) {
    const std::string song = writeSound("tone.wav", sine(440.0, 20.0));
    ASSERT_EQ(djLoadSoundForMixing(player, song.c_str()), DJ_OK);
    // A tempo of -20 % is 80 % speed, so the section from 5000 to 15000 ms (10 s) should last 10 /
    // 0.8 = 12.5 s.
    ASSERT_EQ(djSetTempoPerc(player, -20.0f), DJ_OK);
    const auto target = exports() / "slow.wav";
    ASSERT_EQ(djExportSound(player, target.c_str(), 5000, 15000, DJ_EXPORT_WAV), DJ_OK);
    ASSERT_EQ(awaitExport(), DJ_OK);

    const Audio out = readAudio(target);
    EXPECT_EQ(out.rate, 44100);
    EXPECT_EQ(out.channels, 2);
    EXPECT_NEAR(out.seconds(), 12.5, 0.05) << "10 s at 80 % speed";
    // Measures the left channel from one second in to one second before the end, so only the
    // steady middle of the tone counts.
    const std::vector<float> middle = channel(out, 0, out.rate, out.frames() - out.rate);
    EXPECT_NEAR(frequency(middle, out.rate), 440.0, 1.0) << "the tempo leaves the pitch alone";
    // The expected RMS is that of a sine of peak 0.5: 0.5 / √2 ≈ 0.354.
    EXPECT_NEAR(rms(middle), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_EQ(names(target.parent_path()), std::set<std::string>{"slow.wav"}) << "no temporary file is left";

    // Progress grows to 100 before the end event, all with the player's number.
    int32_t last = 0;
    bool ended = false;
    // Checks that progress rises strictly, that none comes after the end event, and that both
    // kinds of event carry the player's number.
    for (const RecordedEvent &e : events.events()) {
        if (e.event == DJ_EVENT_EXPORT_PROGRESS) {
            EXPECT_FALSE(ended);
            EXPECT_GT(e.data, last);
            last = e.data;
        }
        if (e.event == DJ_EVENT_EXPORT_FINISHED || e.event == DJ_EVENT_EXPORT_PROGRESS) {
            EXPECT_EQ(e.number, player);
        }
        ended = ended || e.event == DJ_EVENT_EXPORT_FINISHED;
    }
    EXPECT_EQ(last, 100);
}

TEST_F(ExportTest, EachFormatReadsBackWithThePitchAndTheBalance) {
    const std::string song = writeSound("tone.wav", sine(440.0, 3.0));
    ASSERT_EQ(djLoadSoundForMixing(player, song.c_str()), DJ_OK);
    ASSERT_EQ(djSetPitch(player, 12), DJ_OK);
    // Volume 50 halves the amplitude, so the left RMS expected below is 0.25 / √2 ≈ 0.177, half
    // that of the previous test.
    ASSERT_EQ(djSetPlayerVolume(player, 50.0f, 0), DJ_OK);
    ASSERT_EQ(djSetPlayerBalance(player, -50), DJ_OK);  // all to the left
    struct Case {
        int32_t format;
        const char *name;
        double lengthTolerance;  // MPEG frames round the length up
    };
    for (const Case &c : {Case{DJ_EXPORT_WAV, "out.wav", 0.01}, Case{DJ_EXPORT_FLAC, "out.flac", 0.01},
                          Case{DJ_EXPORT_OGG_VORBIS, "out.ogg", 0.01}, Case{DJ_EXPORT_MP3, "out.mp3", 0.1}}) {
        SCOPED_TRACE(c.name);
        // Without this, awaitExport would return the previous format's end event.
        events.clear();
        const auto target = exports() / c.name;
        // A `to` of 0 runs to the sound's end, so the whole 3 s sound is exported. The pitch shift
        // keeps that length.
        ASSERT_EQ(djExportSound(player, target.c_str(), 0, 0, c.format), DJ_OK);
        ASSERT_EQ(awaitExport(), DJ_OK);
        const Audio out = readAudio(target);
        ASSERT_EQ(out.channels, 2);
        EXPECT_EQ(out.rate, 44100);
        EXPECT_NEAR(out.seconds(), 3.0, c.lengthTolerance);
        // Both channels are measured over the 2 s from 0.5 s to 2.5 s.
        const std::vector<float> left = channel(out, 0, out.rate / 2, out.rate * 5 / 2);
        const std::vector<float> right = channel(out, 1, out.rate / 2, out.rate * 5 / 2);
        EXPECT_NEAR(frequency(left, out.rate), 880.0, 2.0) << "an octave up";
        EXPECT_NEAR(rms(left), 0.25 / std::sqrt(2.0), 0.02) << "at half volume";
        EXPECT_LT(rms(right), 0.01) << "panned hard left";
    }
    // One file for each of the four formats and nothing else.
    EXPECT_EQ(names(exports()).size(), 4u);
}

TEST_F(ExportTest, CancelLeavesNoFileAndAnOlderFileUntouched) {
    const std::string song = writeSound("long.wav", whiteNoise(120.0));
    ASSERT_EQ(djLoadSoundForMixing(player, song.c_str()), DJ_OK);
    // At high quality and half speed, 120 s of noise gives 240 s of output. The export is then
    // still running when the second call and the cancel arrive.
    ASSERT_EQ(djSetStretchQuality(player, DJ_STRETCH_HIGH), DJ_OK);
    ASSERT_EQ(djSetTempoPerc(player, -50.0f), DJ_OK);
    const auto target = exports() / "long.flac";
    { std::ofstream(target) << "older"; }
    ASSERT_EQ(djExportSound(player, target.c_str(), 0, 0, DJ_EXPORT_FLAC), DJ_OK);
    // A player runs one export at a time; the second call is refused rather than queued.
    EXPECT_EQ(djExportSound(player, target.c_str(), 0, 0, DJ_EXPORT_FLAC), DJ_ERR_EXPORT_RUNNING);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_EXPORT_PROGRESS));
    // While running, the folder holds the older long.flac plus the file being written.
    EXPECT_EQ(names(exports()).size(), 2u) << "the file is written under another name";

    ASSERT_EQ(djCancelExport(player), DJ_OK);
    // The short time-out checks that the end event is already recorded when the cancel returns.
    EXPECT_EQ(awaitExport(1s), DJ_ERR_CANCELLED) << "the end event comes before the cancel returns";
    EXPECT_EQ(names(exports()), std::set<std::string>{"long.flac"});
    EXPECT_EQ(readBytes(target), (std::vector<uint8_t>{'o', 'l', 'd', 'e', 'r'}));
    // With nothing running, a second cancel is refused.
    EXPECT_EQ(djCancelExport(player), DJ_ERR_NOT_AVAILABLE);

    // The player can export again at once.
    events.clear();
    const auto shorter = exports() / "short.wav";
    ASSERT_EQ(djExportSound(player, shorter.c_str(), 1000, 1500, DJ_EXPORT_WAV), DJ_OK);
    ASSERT_EQ(awaitExport(), DJ_OK);
    EXPECT_NEAR(readAudio(shorter).seconds(), 1.0, 0.01);
}

TEST_F(ExportTest, AFileThatCannotBeWrittenGivesTheWriteErrorAndNoFile) {
    // Permission bits do not stop a test run as root; these places take no new file for anyone.
    const std::string song = writeSound("tone.wav", sine(440.0, 1.0));
    ASSERT_EQ(djLoadSoundForMixing(player, song.c_str()), DJ_OK);
    const auto folder = exports();
    { std::ofstream(folder / "plain_file") << "x"; }
    std::filesystem::create_directory(folder / "a_folder");
    const std::set<std::string> before = names(folder);
    // The cases are a missing parent folder, a parent that is a plain file, an existing folder as
    // target and a path ending in a separator. Each is refused at once with DJ_ERR_WRITE and sends
    // no end event.
    for (const char *place : {"missing_folder/out.wav", "plain_file/out.wav", "a_folder", "a_folder/"}) {
        SCOPED_TRACE(place);
        EXPECT_EQ(djExportSound(player, (folder / place).c_str(), 0, 0, DJ_EXPORT_WAV), DJ_ERR_WRITE);
    }
    // No refused export created or removed anything, inside the subfolder or out.
    EXPECT_EQ(names(folder), before);
    EXPECT_TRUE(std::filesystem::is_empty(folder / "a_folder"));
    EXPECT_EQ(events.count(DJ_EVENT_EXPORT_FINISHED), 0);
    EXPECT_STREQ(djGetErrorText(DJ_ERR_WRITE), "the file cannot be created or written");
}

TEST_F(ExportTest, Refusals) {
    const auto target = exports() / "out.wav";
    // A valid player with no sound loaded gives DJ_ERR_NO_SOUND.
    EXPECT_EQ(djExportSound(player, target.c_str(), 0, 0, DJ_EXPORT_WAV), DJ_ERR_NO_SOUND);
    EXPECT_EQ(djExportSound(static_cast<int16_t>(player + 3), target.c_str(), 0, 0, DJ_EXPORT_WAV), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djCancelExport(static_cast<int16_t>(player + 3)), DJ_ERR_NO_PLAYER);
    const std::string song = writeSound("tone.wav", sine(440.0, 2.0));
    ASSERT_EQ(djLoadSoundForMixing(player, song.c_str()), DJ_OK);
    struct Case {
        const char *path;
        int32_t from, to, format;
    };
    // The cases are a null or empty path, format values 4 and -1, a negative start, an empty
    // range, a reversed range and a start at the 2 s sound's end. Every one gives DJ_ERR_RANGE.
    for (const Case &c : {Case{nullptr, 0, 0, DJ_EXPORT_WAV}, Case{"", 0, 0, DJ_EXPORT_WAV},
                          Case{target.c_str(), 0, 0, 4}, Case{target.c_str(), 0, 0, -1},
                          Case{target.c_str(), -1, 0, DJ_EXPORT_WAV}, Case{target.c_str(), 1000, 1000, DJ_EXPORT_WAV},
                          Case{target.c_str(), 1000, 500, DJ_EXPORT_WAV},
                          Case{target.c_str(), 2000, 0, DJ_EXPORT_WAV} /* starts at the end */}) {
        SCOPED_TRACE(testing::Message() << (c.path ? c.path : "null") << ' ' << c.from << ' ' << c.to << ' ' << c.format);
        EXPECT_EQ(djExportSound(player, c.path, c.from, c.to, c.format), DJ_ERR_RANGE);
    }
    // A sound from memory has no file to decode again.
    const std::vector<uint8_t> image = readBytes(song);
    ASSERT_EQ(djLoadSoundFromMemoryForMixing(player, image.data(), static_cast<int32_t>(image.size())), DJ_OK);
    // Here the call is valid but impossible, so it gives DJ_ERR_NOT_AVAILABLE rather than
    // DJ_ERR_RANGE.
    EXPECT_EQ(djExportSound(player, target.c_str(), 0, 0, DJ_EXPORT_WAV), DJ_ERR_NOT_AVAILABLE);
    // No refused call left any file behind.
    EXPECT_TRUE(std::filesystem::is_empty(exports()));
    EXPECT_EQ(events.count(DJ_EVENT_EXPORT_FINISHED), 0);
}

TEST_F(ExportTest, ClosingTheSoundLeavesTheExportGoingAndLeavingTheEngineEndsIt) {
    const std::string song = writeSound("long.wav", whiteNoise(120.0));
    ASSERT_EQ(djLoadSoundForMixing(player, song.c_str()), DJ_OK);
    ASSERT_EQ(djSetStretchQuality(player, DJ_STRETCH_HIGH), DJ_OK);
    ASSERT_EQ(djSetTempoPerc(player, -50.0f), DJ_OK);
    ASSERT_EQ(djExportSound(player, (exports() / "long.wav").c_str(), 0, 0, DJ_EXPORT_WAV), DJ_OK);
    // Closing the sound does not stop the export: progress events keep coming and no end event is
    // sent.
    ASSERT_EQ(djCloseSound(player), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_EXPORT_PROGRESS));
    EXPECT_EQ(events.count(DJ_EVENT_EXPORT_FINISHED), 0);
    // djExit ends the running export without sending an end event and without leaving its partial
    // file.
    djExit();
    EXPECT_TRUE(std::filesystem::is_empty(exports())) << "an export ended by the engine's end leaves no file";
    EXPECT_EQ(events.count(DJ_EVENT_EXPORT_FINISHED), 0);
}

}  // namespace
}  // namespace velmor::test

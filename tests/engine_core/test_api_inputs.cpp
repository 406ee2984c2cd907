// Inputs and recorders over virtual inputs: the list, lines and their levels, recorders and the
// level event of the poll thread, and a device that disappears while recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "dj_api.h"
#include "engine_host.h"
#include "fixtures.h"
#include "signal.h"

namespace velmor::test {
namespace {

// Input 0 plays a tone at 0.5 on the left and 0.25 on the right; input 1 a quieter tone that
// a test may unplug (remove) and plug in again.
class Inputs : public ::testing::Test {
protected:
    // The two files are written and the input list is put into the environment before djInit, so
    // every engine call in a test sees both virtual inputs.
    void SetUp() override {
        Audio tone = sine(441.0, 0.2, 44100, 2, 1.0);
        // Samples alternate left and right, so even indices are scaled to a peak of 0.5 and odd
        // indices to 0.25.
        for (size_t i = 0; i < tone.samples.size(); ++i) tone.samples[i] *= i % 2 == 0 ? 0.5f : 0.25f;
        ASSERT_TRUE(writeAudio(host_.file("tone.wav"), tone, FileFormat::Wav16));
        ASSERT_TRUE(writeAudio(host_.file("quiet.wav"), sine(441.0, 0.2, 44100, 2, 0.125), FileFormat::Wav16));
        // The paths joined by ';' become input 0 (tone.wav) and input 1 (quiet.wav), in that
        // order.
        const std::string inputs = host_.file("tone.wav").string() + ";" + host_.file("quiet.wav").string();
        setenv("VELMOR_VIRTUAL_INPUTS", inputs.c_str(), 1);
        ASSERT_EQ(djInit(1), 1);
    }
    void TearDown() override {
        djExit();
        // Unsetting keeps the virtual inputs out of any later test in the same process.
        unsetenv("VELMOR_VIRTUAL_INPUTS");
    }

    // Level events of `recorder` so far.
    int levelEvents(int16_t recorder) const {
        int n = 0;
        // Counts only the DJ_EVENT_LEVELS events whose number is this recorder.
        for (const RecordedEvent &e : events_.events()) n += e.event == DJ_EVENT_LEVELS && e.number == recorder;
        return n;
    }

    EngineHost host_;
    EventRecorder events_;
};

// Before djInitInputs the inputs are counted, but every query about them is refused with
// DJ_ERR_NO_INPUT, and the description is an empty string.
TEST_F(Inputs, InputsAreListedButAnswerOnlyOnceInitialised) {
    ASSERT_GE(djGetInputsCount(), 2);
    int32_t error = 0;
    EXPECT_STREQ(djGetInputDesc(0, &error), "");
    EXPECT_EQ(error, DJ_ERR_NO_INPUT);
    EXPECT_EQ(djGetInputChannelsCount(0), DJ_ERR_NO_INPUT);
    EXPECT_EQ(djAddRecorder(0), DJ_ERR_NO_INPUT);

    djInitInputs();
    djInitInputs();  // once only: the lines are not listed twice
    const std::string description = djGetInputDesc(0, &error);
    EXPECT_EQ(error, DJ_OK);
    EXPECT_NE(description.find("tone.wav"), std::string::npos) << description;
    // One line per input, and still one after the second djInitInputs.
    EXPECT_EQ(djGetInputChannelsCount(0), 1);
    EXPECT_STREQ(djGetInputChannelDesc(0, 0, &error), "Line");
    EXPECT_EQ(error, DJ_OK);
    EXPECT_EQ(djGetInputChannelDefault(0), 0);

    struct Case {
        int16_t input, channel;
        int32_t code;
    };
    for (const Case c : {Case{0, 1, DJ_ERR_NO_INPUT_CHANNEL}, Case{0, -1, DJ_ERR_NO_INPUT_CHANNEL},
                         Case{99, 0, DJ_ERR_NO_INPUT}, Case{-1, 0, DJ_ERR_NO_INPUT}}) {
        SCOPED_TRACE(std::to_string(c.input) + "/" + std::to_string(c.channel));
        error = 0;
        EXPECT_STREQ(djGetInputChannelDesc(c.input, c.channel, &error), "");
        EXPECT_EQ(error, c.code);
        EXPECT_EQ(djGetInputChannelLevel(c.input, c.channel), c.code);
        EXPECT_EQ(djSetInputChannelLevel(c.input, c.channel, 50), c.code);
        EXPECT_EQ(djSetInputChannelDefault(c.input, c.channel), c.code);
    }
    EXPECT_EQ(djGetInputDesc(99, &error), std::string());
    EXPECT_EQ(error, DJ_ERR_NO_INPUT);
    EXPECT_EQ(djGetInputChannelDefault(99), DJ_ERR_NO_INPUT);
}

TEST_F(Inputs, LineLevelIsKeptAndALevelOutOfRangeIsRefusedByTheDevice) {
    djInitInputs();
    // A fresh line starts at level 100.
    EXPECT_EQ(djGetInputChannelLevel(0, 0), 100);
    EXPECT_EQ(djSetInputChannelLevel(0, 0, 50), DJ_OK);
    EXPECT_EQ(djGetInputChannelLevel(0, 0), 50);
    // The device refuses 101 and -1 with some negative code, and the stored level stays at 50.
    EXPECT_LT(djSetInputChannelLevel(0, 0, 101), 0);
    EXPECT_LT(djSetInputChannelLevel(0, 0, -1), 0);
    EXPECT_EQ(djGetInputChannelLevel(0, 0), 50);
    EXPECT_EQ(djSetInputChannelDefault(0, 0), DJ_OK);
    EXPECT_EQ(djGetInputChannelDefault(0), 0);
}

TEST_F(Inputs, RecordersCountFromZeroAndUnknownOnesAreRefused) {
    djInitInputs();
    // Recorder numbers count up from 0 in the order they are added, and two recorders may share an
    // input.
    EXPECT_EQ(djAddRecorder(0), 0);
    EXPECT_EQ(djAddRecorder(0), 1);
    EXPECT_EQ(djAddRecorder(99), DJ_ERR_NO_INPUT);
    // Stopping a recorder that never started still succeeds.
    EXPECT_EQ(djRecorderStop(1), DJ_OK);  // never started
    EXPECT_EQ(djRecorderStart(2), DJ_ERR_NO_RECORDER);
    EXPECT_EQ(djRecorderStop(-1), DJ_ERR_NO_RECORDER);
    EXPECT_EQ(djRecorderChangeInput(2, 0), DJ_ERR_NO_RECORDER);
    EXPECT_EQ(djRecorderChangeInput(0, 99), DJ_ERR_NO_INPUT);
    EXPECT_EQ(djRecorderChangeInput(0, 1), DJ_OK);
}

TEST_F(Inputs, RecordingRecorderReportsTheInputLevelsEveryPollRoundUntilItStops) {
    djInitInputs();
    const int16_t recorder = djAddRecorder(0);
    // A second recorder whose events show that poll rounds keep running after the first recorder
    // stops.
    const int16_t clock = djAddRecorder(1);  // its events tell that poll rounds go on
    ASSERT_EQ(djRecorderStart(recorder), DJ_OK);
    ASSERT_TRUE(waitUntil([&] { return levelEvents(recorder) >= 40; }));

    // After the first 20 ms window the events carry the file's peaks: left 0.5, right 0.25.
    const auto all = events_.events();
    std::vector<RecordedEvent> levels;
    std::copy_if(all.begin(), all.end(), std::back_inserter(levels),
                 [&](const RecordedEvent &e) { return e.event == DJ_EVENT_LEVELS && e.number == recorder; });
    // Only the second half of the events is checked, which skips the events from before the first
    // 20 ms window filled.
    for (size_t i = levels.size() / 2; i < levels.size(); ++i) {
        // The data holds the left peak in the low 16 bits and the right peak in the high 16 bits:
        // 0.5 × 32768 = 16384 and 0.25 × 32768 = 8192.
        EXPECT_NEAR(levels[i].data & 0xFFFF, 16384, 100) << i;
        EXPECT_NEAR(levels[i].data >> 16, 8192, 100) << i;
    }

    // Starting again replaces the recording; stopping ends the events at once.
    ASSERT_EQ(djRecorderStart(recorder), DJ_OK);
    const int before = levelEvents(recorder);
    ASSERT_TRUE(waitUntil([&] { return levelEvents(recorder) >= before + 5; }));
    ASSERT_EQ(djRecorderStop(recorder), DJ_OK);
    const int atStop = levelEvents(recorder);
    // The clock recorder's ten new events prove that polls went on while the stopped recorder
    // raised none.
    ASSERT_EQ(djRecorderStart(clock), DJ_OK);
    ASSERT_TRUE(waitUntil([&] { return levelEvents(clock) >= 10; }));
    EXPECT_EQ(levelEvents(recorder), atStop);
    EXPECT_EQ(djRecorderStop(recorder), DJ_OK);
}

TEST_F(Inputs, UnpluggedInputEndsTheRecordingAndTheRecorderStartsAgainOncePluggedIn) {
    djInitInputs();
    // The recorder reads input 1 (quiet.wav), the file about to be moved away, and the clock reads
    // input 0.
    const int16_t recorder = djAddRecorder(1);
    const int16_t clock = djAddRecorder(0);
    ASSERT_EQ(djRecorderStart(recorder), DJ_OK);
    ASSERT_EQ(djRecorderStart(clock), DJ_OK);
    ASSERT_TRUE(waitUntil([&] { return levelEvents(recorder) >= 5; }));

    const auto file = host_.file("quiet.wav"), away = host_.file("away.wav");
    // Renaming the file makes the virtual input disappear while it is recording.
    std::filesystem::rename(file, away);
    // Its events end while the clock's go on.
    int last = levelEvents(recorder), clockAtLast = levelEvents(clock);
    // The wait remembers the clock's count each time the recorder's count changes. It ends once
    // the clock has gained ten events since the recorder's last one, which shows the recorder's
    // events have stopped.
    ASSERT_TRUE(waitUntil([&] {
        const int now = levelEvents(recorder);
        if (now != last) {
            last = now;
            clockAtLast = levelEvents(clock);
        }
        return levelEvents(clock) >= clockAtLast + 10;
    }));
    EXPECT_LT(djRecorderStart(recorder), 0);  // nothing to record from

    // With the file back under its name, the same recorder starts again without being added anew.
    std::filesystem::rename(away, file);
    ASSERT_EQ(djRecorderStart(recorder), DJ_OK);
    const int again = levelEvents(recorder);
    EXPECT_TRUE(waitUntil([&] { return levelEvents(recorder) >= again + 5; }));
    EXPECT_EQ(djRecorderStop(recorder), DJ_OK);
}

}  // namespace
}  // namespace velmor::test

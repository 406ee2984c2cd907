// Ends of play ranges on a real sound server, as heard: the section's sound stops at its mark in
// what reaches the server's sink (at the song's speed and slower, through the stretcher), and the
// end is reported once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "dj_api.h"
#include "ramp_song.h"
#include "server.h"
#include "signal.h"

namespace velmor::test {
namespace {

std::atomic<int> finishedEvents{0};
void onEvent(int16_t, int32_t event, int32_t) {
    if (event == DJ_EVENT_SOUND_FINISHED) ++finishedEvents;
}

class SectionEndOnServer : public ::testing::TestWithParam<float> {
protected:
    void SetUp() override {
        const std::string why = connectToTestServer();
        if (!why.empty()) GTEST_SKIP() << why;
        djSetEventsCallback(onEvent);
        ASSERT_EQ(djInit(1), 1);
        djInitOutputs(0, 500);
        ASSERT_GE(djGetOutputsCount(), 1) << "the server's device is not listed";
        ASSERT_EQ(djAddPlayer(0), 0);
        ASSERT_TRUE(song_.write(dir_ / "ramp.wav"));
        ASSERT_EQ(djLoadSoundForMixing(0, (dir_ / "ramp.wav").c_str()), 0);
        djSetScaleUnits(0, DJ_UNIT_MILLISECONDS);
        finishedEvents = 0;
    }
    void TearDown() override { djExit(); }

    TempDir dir_;
    RampSong song_{4.0};
};

TEST_P(SectionEndOnServer, TheSectionIsHeardFromItsStartToItsMark) {
    ASSERT_EQ(djSetTempoPerc(0, GetParam()), 0);
    MonitorRecorder recorder(dir_ / "monitor.wav");
    ASSERT_TRUE(recorder.running());
    ASSERT_EQ(djPlaySoundFromTo(0, 1000, 2500), 0);
    ASSERT_TRUE(waitUntil([] { return finishedEvents.load() >= 1; }, std::chrono::seconds(20)));
    float delayMs = -1.0f;
    EXPECT_EQ(djGetOutputDelay(0, &delayMs), 0);
    EXPECT_GE(delayMs, 0.0f);
    // The end event comes when the end is heard: the rest of the recording stays silent.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    waitUntil([&] { return std::chrono::steady_clock::now() >= settled; }, std::chrono::seconds(5));
    const Audio recorded = recorder.finish();
    EXPECT_EQ(finishedEvents.load(), 1);
    EXPECT_EQ(djGetStatus(0), DJ_STATUS_STOPPED);

    const auto runs = RampSong::soundingRuns(recorded, RampSong::kRate / 5);
    ASSERT_EQ(runs.size(), 1u);
    // The half-level points lie inside the short fades at both ends.
    EXPECT_NEAR(song_.songMsAt(recorded, runs[0].first), 1000.0, 15.0);
    EXPECT_NEAR(song_.songMsAt(recorded, runs[0].end - 1), 2500.0, 15.0);
}

INSTANTIATE_TEST_SUITE_P(Tempos, SectionEndOnServer, ::testing::Values(0.0f, -20.0f));

}  // namespace
}  // namespace velmor::test

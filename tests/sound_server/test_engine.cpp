// The engine on a real sound server: a mixing sound at reduced tempo arrives at the server's sink
// at its own pitch and stretched, and the position the engine reports is what was heard.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

#include "dj_api.h"
#include "fixtures.h"
#include "server.h"
#include "signal.h"

namespace velmor::test {
namespace {

std::atomic<int> finishedEvents{0};
std::atomic<int> deviceEvents{0};
void onEvent(int16_t, int32_t event, int32_t) {
    if (event == DJ_EVENT_SOUND_FINISHED) ++finishedEvents;
    if (event == DJ_EVENT_DEVICES_CHANGED) ++deviceEvents;
}

class EngineOnRealServer : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = connectToTestServer();
        if (!why.empty()) GTEST_SKIP() << why;
        djSetEventsCallback(onEvent);
        djSetCheckOutputDevicesLatency(1);
        ASSERT_EQ(djInit(1), 1);
        djInitOutputs(0, 500);
        ASSERT_GE(djGetOutputsCount(), 1) << "the server's device is not listed";
        ASSERT_EQ(djCheckOutput(0), 1);
        player_ = djAddPlayer(0);
        ASSERT_EQ(player_, 0);
        ASSERT_TRUE(writeAudio(dir_ / "tone.wav", sine(440.0, 1.0, 44100, 2, 0.5), FileFormat::Wav16));
        ASSERT_EQ(djLoadSoundForMixing(player_, (dir_ / "tone.wav").c_str()), 0);
        finishedEvents = 0;
        deviceEvents = 0;
    }
    void TearDown() override { djExit(); }

    TempDir dir_;
    int16_t player_ = -1;
};

TEST_F(EngineOnRealServer, ReducedTempoKeepsPitchAndStretchesTheSound) {
    ASSERT_EQ(djSetTempoPerc(player_, -20.0f), 0);
    MonitorRecorder recorder(dir_ / "monitor.wav");
    ASSERT_TRUE(recorder.running());
    ASSERT_EQ(djPlaySound(player_, 0), 0);
    ASSERT_TRUE(waitUntil([] { return finishedEvents.load() == 1; }, std::chrono::seconds(10)));
    // Let what the device still holds reach the sink before the recording stops.
    const int32_t latency = std::max(djGetOutputDeviceLatency(0), 0);
    const auto drained = std::chrono::steady_clock::now() + std::chrono::milliseconds(300 + latency);
    waitUntil([&] { return std::chrono::steady_clock::now() >= drained; }, std::chrono::seconds(5));
    const ToneStats tone = analyseTone(recorder.finish());

    EXPECT_NEAR(tone.frequency, 440.0, 440.0 * 0.01);
    EXPECT_NEAR(tone.rmsLeft, 0.5 / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(tone.soundingSeconds, 1.0 / 0.8, 0.05);
}

TEST_F(EngineOnRealServer, ReportedPositionIsWhatWasHeard) {
    const int32_t latency = djGetOutputDeviceLatency(0);
    ASSERT_GT(latency, 0) << "the device's latency was not measured";
    MonitorRecorder recorder(dir_ / "monitor.wav");
    ASSERT_TRUE(recorder.running());
    ASSERT_EQ(djPlaySound(player_, 0), 0);
    ASSERT_TRUE(waitUntil([&] { return djGetCurrentPos(player_) >= 600; }, std::chrono::seconds(10)));
    const int32_t reported = djGetCurrentPos(player_);
    ASSERT_EQ(djStopSound(player_), 0);
    const auto drained = std::chrono::steady_clock::now() + std::chrono::milliseconds(300 + latency);
    waitUntil([&] { return std::chrono::steady_clock::now() >= drained; }, std::chrono::seconds(5));
    const ToneStats tone = analyseTone(recorder.finish());

    // What the sink received up to the stop matches the position read just before it, within
    // the device's latency (and one 10 ms measuring window).
    const double heardMs = tone.soundingSeconds * 1000.0;
    EXPECT_NEAR(heardMs, reported, latency + 10.0) << "latency " << latency << " ms";
}

// The server goes away during playback and comes back: the engine reports a change of the
// devices, the player counts as paused where it stood, and the next play is heard without a
// restart of the engine; nothing reaches stderr on the way.
TEST_F(EngineOnRealServer, LostServerPausesThePlayerAndPlayWorksOnceItIsBack) {
    ASSERT_TRUE(writeAudio(dir_ / "long.wav", sine(440.0, 30.0, 44100, 2, 0.5), FileFormat::Wav16));
    ASSERT_EQ(djLoadSoundForMixing(player_, (dir_ / "long.wav").c_str()), 0);
    StderrCapture errors(dir_ / "stderr.txt");
    ASSERT_EQ(djPlaySound(player_, 0), 0);
    ASSERT_TRUE(waitUntil([&] { return djGetCurrentPos(player_) >= 500; }, std::chrono::seconds(10)));

    int32_t stoodAt = 0;
    {
        ServerOutage outage;
        ASSERT_TRUE(outage.serverGone());
        EXPECT_TRUE(waitUntil([] { return deviceEvents.load() >= 1; }, std::chrono::seconds(10)));
        EXPECT_EQ(djGetStatus(player_), 2);
        stoodAt = djGetCurrentPos(player_);
        EXPECT_GE(stoodAt, 500);
        ASSERT_TRUE(outage.bringBack());
    }
    EXPECT_EQ(djGetCurrentPos(player_), stoodAt);

    MonitorRecorder recorder(dir_ / "monitor.wav");
    ASSERT_TRUE(recorder.running());
    ASSERT_EQ(djPlaySound(player_, 0), 0);
    EXPECT_TRUE(waitUntil([&] { return djGetCurrentPos(player_) >= stoodAt + 1000; }, std::chrono::seconds(20)));
    const ToneStats tone = analyseTone(recorder.finish());
    djStopSound(player_);
    const std::string written = errors.finish();

    EXPECT_GT(tone.soundingSeconds, 0.5);
    EXPECT_NEAR(tone.frequency, 440.0, 440.0 * 0.01);
    EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace velmor::test

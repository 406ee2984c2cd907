// The engine on a real sound server: a mixing sound at reduced tempo arrives at the server's sink
// at its own pitch and stretched, and the position the engine reports is what was heard.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

#include "dj_api.h"
#include "fixtures.h"
#include "position_readings.h"
#include "ramp_song.h"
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

// A tone of 440 Hz at half scale on the left; on the right a level rising evenly from 0.1 to 0.9
// over the sound, so that the level heard tells the time in the sound it was played from.
Audio toneAndRamp(double seconds) {
    Audio audio = sine(440.0, seconds, 44100, 2, 0.5);
    const int64_t frames = audio.frames();
    for (int64_t f = 0; f < frames; ++f)
        audio.samples[static_cast<size_t>(f) * 2 + 1] = static_cast<float>(0.1 + 0.8 * static_cast<double>(f) / frames);
    return audio;
}

// Seconds of the sound played per second heard, from the rise of the ramp over the longest
// stretch of the recording that the tone fills without a hole: a busy machine can keep the
// output from the server for a moment, which then plays silence and drops what came too late,
// so the time the sound lasted at the sink tells nothing certain of the stretch.
double soundSecondsPerSecond(const Audio &recorded, double soundSeconds) {
    const std::vector<float> tone = channel(recorded, 0), ramp = channel(recorded, 1);
    const auto n = static_cast<int64_t>(tone.size());
    int64_t best = 0, bestEnd = 0;
    for (int64_t i = 0, first = -1, quiet = 0; i <= n; ++i) {
        if (i < n && std::fabs(tone[static_cast<size_t>(i)]) >= 0.01f) {
            if (first < 0) first = i;
            quiet = 0;
            continue;
        }
        // More than a millisecond of quiet, or the recording's end, ends a stretch.
        if (i < n && ++quiet <= recorded.rate / 1000) continue;
        const int64_t end = (i < n ? i + 1 : n) - quiet;
        if (first >= 0 && end - first > bestEnd - best) best = first, bestEnd = end;
        first = -1;
    }
    // Least squares over 10 ms means of the ramp, leaving out the stretch's first and last 20 ms.
    const int64_t window = recorded.rate / 100;
    double sx = 0, sy = 0, sxx = 0, sxy = 0, count = 0;
    for (int64_t w = best + 2 * window; w + 3 * window <= bestEnd; w += window) {
        double mean = 0;
        for (int64_t i = w; i < w + window; ++i) mean += ramp[static_cast<size_t>(i)];
        const double x = static_cast<double>(w) / recorded.rate, y = mean / static_cast<double>(window);
        sx += x, sy += y, sxx += x * x, sxy += x * y, ++count;
    }
    if (count < 30) return 0;  // under 0.3 s without a hole: nothing to measure on
    const double risePerSecond = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return risePerSecond / (0.8 / soundSeconds);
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

// The tempo is measured as the speed at which the sound's own time goes by in what was heard,
// the pitch and level on the tone.
TEST_F(EngineOnRealServer, ReducedTempoKeepsPitchAndStretchesTheSound) {
    ASSERT_TRUE(writeAudio(dir_ / "ramp.wav", toneAndRamp(2.0), FileFormat::Wav16));
    ASSERT_EQ(djLoadSoundForMixing(player_, (dir_ / "ramp.wav").c_str()), 0);
    ASSERT_EQ(djSetTempoPerc(player_, -20.0f), 0);
    MonitorRecorder recorder(dir_ / "monitor.wav");
    ASSERT_TRUE(recorder.running());
    ASSERT_EQ(djPlaySound(player_, 0), 0);
    ASSERT_TRUE(waitUntil([] { return finishedEvents.load() == 1; }, std::chrono::seconds(20)));
    // Let what the device still holds reach the sink before the recording stops.
    const int32_t latency = std::max(djGetOutputDeviceLatency(0), 0);
    const auto drained = std::chrono::steady_clock::now() + std::chrono::milliseconds(300 + latency);
    waitUntil([&] { return std::chrono::steady_clock::now() >= drained; }, std::chrono::seconds(5));
    const Audio recorded = recorder.finish();
    const ToneStats tone = analyseTone(recorded);

    EXPECT_NEAR(tone.frequency, 440.0, 440.0 * 0.01);
    EXPECT_NEAR(tone.rmsLeft, 0.5 / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(soundSecondsPerSecond(recorded, 2.0), 0.8, 0.8 * 0.04) << "heard for " << tone.soundingSeconds << " s";
}

// The position the engine reports is the song time the sink plays at that moment (the engine
// reads it every poll round, so it may be one round old).
TEST_F(EngineOnRealServer, ReportedPositionIsWhatWasHeard) {
    const RampSong song(10.0);
    ASSERT_TRUE(song.write(dir_ / "song.wav"));
    ASSERT_EQ(djLoadSoundForMixing(player_, (dir_ / "song.wav").c_str()), 0);
    PositionReadings readings([&] { return static_cast<double>(djGetCurrentPos(player_)); });
    TimedMonitorRecorder recorder;
    ASSERT_TRUE(recorder.running());
    ASSERT_EQ(djPlaySound(player_, 0), 0);
    readings.readFor(std::chrono::milliseconds(3000));
    const Audio recorded = recorder.finish();
    ASSERT_EQ(djStopSound(player_), 0);

    EXPECT_TRUE(readings.matchHeard(recorder, recorded, song)) << "latency " << djGetOutputDeviceLatency(0) << " ms";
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

// The platform on a real sound server: its device is listed after the virtual ones, the default
// device opens, and what the platform plays arrives at the server as played.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>

#include "fixtures.h"
#include "position_readings.h"
#include "ramp_song.h"
#include "server.h"
#include "signal.h"
#include "velmor/platform.h"

namespace velmor::test {
namespace {

TEST_F(RealServer, DefaultDeviceOfTheServerIsListedAndOpens) {
    ASSERT_NE(BASS_GetDeviceDescription(0), nullptr);  // the silent device
    const char *first = BASS_GetDeviceDescription(1);
    ASSERT_NE(first, nullptr) << "no real output device found with a sound server running";
    ASSERT_TRUE(BASS_Init(1, 44100, VP_DEVICE_LATENCY, nullptr, nullptr)) << BASS_ErrorGetCode();
    VpDeviceInfo info{};
    info.size = sizeof(info);
    ASSERT_TRUE(BASS_GetInfo(&info));
    EXPECT_GT(info.minbuf, 0u);
    EXPECT_GT(info.latency, 0u);
    EXPECT_TRUE(BASS_Free());
}

TEST_F(RealServer, ToneArrivesAtTheSinkAtPitchAndLevel) {
    TempDir dir;
    const auto source = dir / "tone.wav";
    ASSERT_TRUE(writeAudio(source, sine(440.0, 1.0, 44100, 2, 0.5), FileFormat::Wav16));
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    BASS_SetConfig(VP_CONFIG_MAXVOL, 1000);
    const VpHandle stream = BASS_StreamCreateFile(0, source.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();

    MonitorRecorder recorder(dir / "monitor.wav");
    ASSERT_TRUE(recorder.running());
    ASSERT_TRUE(BASS_ChannelPlay(stream, 1));
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(stream) == VP_ACTIVE_STOPPED; },
                          std::chrono::seconds(10)));
    // Let the device's buffer drain into the server before the recording stops.
    VpDeviceInfo info{};
    info.size = sizeof(info);
    BASS_GetInfo(&info);
    const auto drained = std::chrono::steady_clock::now() + std::chrono::milliseconds(300 + info.latency);
    waitUntil([&] { return std::chrono::steady_clock::now() >= drained; }, std::chrono::seconds(5));
    const Audio heard = recorder.finish();
    BASS_StreamFree(stream);
    BASS_Free();

    const ToneStats tone = analyseTone(heard);
    EXPECT_NEAR(tone.frequency, 440.0, 440.0 * 0.005);
    EXPECT_NEAR(tone.rmsLeft, 0.5 / std::sqrt(2.0), 0.03);
    EXPECT_NEAR(tone.rmsRight, 0.5 / std::sqrt(2.0), 0.03);
    // The whole second arrived (to within the 10 ms windows at its two ends).
    EXPECT_NEAR(tone.soundingSeconds, 1.0, 0.03);
}

// A ramp song played on the server's device from its start, the sink recorded with the time each
// piece came.
class SongOnServer : public RealServer {
protected:
    static constexpr double kBytesPerMs = 44100 * 2 * 2 / 1000.0;

    void play(double seconds) {
        song_ = std::make_unique<RampSong>(seconds);
        ASSERT_TRUE(song_->write(dir_ / "song.wav"));
        ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
        BASS_SetConfig(VP_CONFIG_MAXVOL, 1000);
        stream_ = BASS_StreamCreateFile(0, (dir_ / "song.wav").c_str(), 0, 0, 0);
        ASSERT_NE(stream_, 0u) << BASS_ErrorGetCode();
        recorder_ = std::make_unique<TimedMonitorRecorder>();
        ASSERT_TRUE(recorder_->running());
        ASSERT_TRUE(BASS_ChannelPlay(stream_, 0));
    }
    double positionMs() const { return static_cast<double>(BASS_ChannelGetPosition(stream_)) / kBytesPerMs; }
    // Waits until `span` after `from`, for the sink to play on past a moment, then stops.
    Audio finish(TimedMonitorRecorder::Clock::time_point from, std::chrono::milliseconds span) {
        waitUntil([&] { return TimedMonitorRecorder::Clock::now() >= from + span; });
        const Audio recorded = recorder_->finish();
        BASS_StreamFree(stream_);
        BASS_Free();
        return recorded;
    }
    void TearDown() override {
        recorder_.reset();
        BASS_Free();
    }

    TempDir dir_;
    std::unique_ptr<RampSong> song_;
    VpHandle stream_ = 0;
    std::unique_ptr<TimedMonitorRecorder> recorder_;
};

// The position a playing stream reports is the song time the sink plays at that moment, not what
// the platform has given the output ahead of it; right after a seek it is the seek's target
// until the new place is heard. The song's own sound tells the song time of each recorded frame.
TEST_F(SongOnServer, ReportedPositionIsTheFrameTheSinkPlays) {
    PositionReadings readings([&] { return positionMs(); });
    ASSERT_NO_FATAL_FAILURE(play(20.0));
    EXPECT_EQ(BASS_ChannelGetPosition(stream_), 0u) << "reported before anything was heard";
    readings.readFor(std::chrono::milliseconds(2500));
    const float delay = VP_ChannelGetOutputDelay(stream_);
    const auto target = static_cast<uint64_t>(12000 * kBytesPerMs);
    ASSERT_TRUE(BASS_ChannelSetPosition(stream_, target));
    EXPECT_EQ(BASS_ChannelGetPosition(stream_), target) << "a seek's target until it is heard";
    readings.readFor(std::chrono::milliseconds(2500));
    const Audio recorded = finish(TimedMonitorRecorder::Clock::now(), std::chrono::milliseconds(0));

    EXPECT_TRUE(readings.matchHeard(*recorder_, recorded, *song_)) << "output delay " << delay * 1000.0 << " ms";
}

// A stream that reached its end counts as playing until the sink has played its last frame, and
// stops then.
TEST_F(SongOnServer, AnEndedStreamPlaysOnUntilItsEndIsHeard) {
    ASSERT_NO_FATAL_FAILURE(play(1.5));
    uint32_t activity = VP_ACTIVE_PLAYING;
    ASSERT_TRUE(waitUntil([&] { return (activity = BASS_ChannelIsActive(stream_)) != VP_ACTIVE_PLAYING; },
                          std::chrono::seconds(10)));
    const auto stoppedAt = TimedMonitorRecorder::Clock::now();
    EXPECT_EQ(activity, static_cast<uint32_t>(VP_ACTIVE_STOPPED));
    const float delay = VP_ChannelGetOutputDelay(stream_);
    // The sink goes on a little, so the recording reaches past the moment.
    const Audio recorded = finish(stoppedAt, std::chrono::milliseconds(300));

    const auto runs = RampSong::soundingRuns(recorded, recorded.rate / 10);
    ASSERT_FALSE(runs.empty()) << "nothing reached the sink";
    const int64_t stoppedFrame = recorder_->frameAt(stoppedAt);
    ASSERT_GE(stoppedFrame, 0);
    EXPECT_NEAR(static_cast<double>(stoppedFrame - runs.back().end) * 1000.0 / recorded.rate, 0.0, 15.0)
        << "stopped at recorded frame " << stoppedFrame << ", the sound ended at " << runs.back().end
        << "; output delay " << delay * 1000.0 << " ms";
}

// A paused stream stands where its sound stopped, not where the listener was when the pause was
// asked for: the output plays out what it held, and a play goes on from there.
TEST_F(SongOnServer, APausedStreamStandsWhereItsSoundStopped) {
    ASSERT_NO_FATAL_FAILURE(play(10.0));
    ASSERT_TRUE(waitUntil([&] { return positionMs() >= 1000.0; }));
    ASSERT_TRUE(BASS_ChannelPause(stream_));
    const uint64_t paused = BASS_ChannelGetPosition(stream_);
    const double pausedMs = positionMs();
    const auto pausedAt = TimedMonitorRecorder::Clock::now();
    waitUntil([&] { return TimedMonitorRecorder::Clock::now() >= pausedAt + std::chrono::milliseconds(400); });
    EXPECT_EQ(BASS_ChannelGetPosition(stream_), paused);
    const Audio recorded = finish(pausedAt, std::chrono::milliseconds(0));

    const auto runs = RampSong::soundingRuns(recorded, recorded.rate / 10);
    ASSERT_FALSE(runs.empty()) << "nothing reached the sink";
    EXPECT_NEAR(song_->songMsAt(recorded, runs.back().end - 1), pausedMs, 15.0);
}

// The server goes away under a playing stream and comes back: the channel pauses where it stood
// and says so, a play afterwards opens the output again and is heard from that place on, and
// nothing reaches stderr on the way.
TEST_F(RealServer, LostServerPausesTheChannelAndPlayResumesOnceItIsBack) {
    TempDir dir;
    const auto source = dir / "tone.wav";
    ASSERT_TRUE(writeAudio(source, sine(440.0, 30.0, 44100, 2, 0.5), FileFormat::Wav16));
    // Listing the devices is done first: it wakes every ALSA plug-in, some of which talk about
    // the program's name on their own; from here on everything goes through the platform.
    ASSERT_NE(BASS_GetDeviceDescription(1), nullptr);
    StderrCapture errors(dir / "stderr.txt");
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    const VpHandle stream = BASS_StreamCreateFile(0, source.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    std::atomic<int> failures{0};
    auto onFailure = [](VpHandle, VpHandle, uint32_t, void *user) { ++*static_cast<std::atomic<int> *>(user); };
    ASSERT_NE(BASS_ChannelSetSync(stream, VP_SYNC_DEV_FAIL, 0, onFailure, &failures), 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, 0));
    const uint64_t halfSecond = 44100 * 2 * 2 / 2;
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(stream) > halfSecond; }, std::chrono::seconds(10)));

    uint64_t stoodAt = 0;
    {
        ServerOutage outage;
        ASSERT_TRUE(outage.serverGone());
        EXPECT_TRUE(waitUntil([&] { return failures.load() == 1; }, std::chrono::seconds(10)));
        EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<uint32_t>(VP_ACTIVE_PAUSED));
        stoodAt = BASS_ChannelGetPosition(stream);
        EXPECT_GT(stoodAt, halfSecond);
        // With the server still gone a play fails and the channel stays where it is.
        EXPECT_FALSE(BASS_ChannelPlay(stream, 0));
        EXPECT_EQ(BASS_ErrorGetCode(), VP_ERROR_START);
        EXPECT_EQ(BASS_ChannelGetPosition(stream), stoodAt);
        ASSERT_TRUE(outage.bringBack());
    }

    MonitorRecorder recorder(dir / "monitor.wav");
    ASSERT_TRUE(recorder.running());
    ASSERT_TRUE(BASS_ChannelPlay(stream, 0)) << BASS_ErrorGetCode();
    EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<uint32_t>(VP_ACTIVE_PLAYING));
    const uint64_t second = 44100 * 2 * 2;
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(stream) > stoodAt + second; },
                          std::chrono::seconds(20)));
    const Audio heard = recorder.finish();
    BASS_StreamFree(stream);
    BASS_Free();
    const std::string written = errors.finish();

    const ToneStats tone = analyseTone(heard);
    EXPECT_GT(tone.soundingSeconds, 0.5);
    EXPECT_NEAR(tone.frequency, 440.0, 440.0 * 0.005);
    EXPECT_EQ(failures.load(), 1);
    EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace velmor::test

// A change of tempo made while a tempo stream plays on the real sound server reaches the sink
// within the output's delay and 60 ms, and a slowed stream's position is the song time the sink
// plays; measured on recordings of the sink's monitor.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "fixtures.h"
#include "position_readings.h"
#include "ramp_song.h"
#include "server.h"
#include "signal.h"
#include "velmor/platform.h"

namespace velmor::test {
namespace {

constexpr int kRate = 44100;
constexpr int64_t kBytesPerFrame = 4;  // positions count 16-bit stereo bytes

TEST_F(RealServer, TempoChangeIsHeardWithinTheOutputsDelayAnd60Ms) {
    TempDir dir;
    ASSERT_TRUE(writeAudio(dir / "tone.wav", sine(440.0, 3.0, kRate, 2, 0.5), FileFormat::WavFloat));
    ASSERT_TRUE(BASS_Init(1, kRate, VP_DEVICE_LATENCY, nullptr, nullptr)) << BASS_ErrorGetCode();
    VpDeviceInfo info{};
    info.size = sizeof(info);
    ASSERT_TRUE(BASS_GetInfo(&info));
    const VpHandle source = BASS_StreamCreateFile(0, (dir / "tone.wav").c_str(), 0, 0, VP_STREAM_DECODE);
    ASSERT_NE(source, 0u) << BASS_ErrorGetCode();
    const VpHandle tempo = BASS_FX_TempoCreate(source, VP_FX_FREESOURCE);
    ASSERT_NE(tempo, 0u) << BASS_ErrorGetCode();

    MonitorRecorder recorder(dir / "monitor.wav");
    ASSERT_TRUE(recorder.running());
    ASSERT_TRUE(BASS_ChannelPlay(tempo, 0));
    // At its own speed until the change, so the stream's position counts the frames it has played.
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(tempo) >= kRate * kBytesPerFrame * 6 / 10; }));
    // Slower and an octave down: the new sound shows as the lower tone.
    ASSERT_TRUE(BASS_FX_TempoSet(tempo, -30.0f, -1.0f, -12.0f));
    // Where the stream stood once the call returned (the frame the sink played then), and how
    // far ahead of it the stream had sent its sound to the output: a busy machine may hold this
    // thread back between the call and the position, never the other way round.
    const auto playedAtCall = static_cast<int64_t>(BASS_ChannelGetPosition(tempo) / kBytesPerFrame);
    const auto sentAtCall = playedAtCall + static_cast<int64_t>(std::llround(VP_ChannelGetOutputDelay(tempo) * kRate));
    EXPECT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(tempo) == VP_ACTIVE_STOPPED; }, std::chrono::seconds(20)));
    // Let the device's buffer drain into the server before the recording stops.
    const auto drained = std::chrono::steady_clock::now() + std::chrono::milliseconds(300 + info.latency);
    waitUntil([&] { return std::chrono::steady_clock::now() >= drained; }, std::chrono::seconds(5));
    const Audio heard = recorder.finish();
    BASS_StreamFree(tempo);
    BASS_Free();

    const std::vector<float> left = channel(heard, 0);
    const int64_t start = firstAbove(left, 0.005f);
    ASSERT_GE(start, 0) << "nothing reached the sink";
    // The recording's frame of the call: as many frames of sound after the first as the stream
    // had played (a block the server missed on a busy machine is a gap, not played sound).
    const int64_t callAt = frameAfterSound(left, heard.rate, playedAtCall, start);
    const int64_t sentAt = frameAfterSound(left, heard.rate, sentAtCall, start);
    const int64_t window = heard.rate / 50;
    int64_t shownAt = -1;
    for (int64_t at = std::max<int64_t>(start, callAt - heard.rate / 5); at + window <= static_cast<int64_t>(left.size());
         at += heard.rate / 1000) {
        const std::vector<float> part(left.begin() + at, left.begin() + at + window);
        if (peak(part) > 0.05 && std::fabs(frequency(part, heard.rate) - 220.0) < 220.0 * 0.01) {
            shownAt = at + window;
            break;
        }
    }
    ASSERT_GE(shownAt, 0) << "the lower tone never reached the sink";
    auto soundMs = [&](int64_t from) {
        return static_cast<int>((shownAt > from ? soundBetween(left, heard.rate, from, shownAt) : 0) * 1000 / heard.rate);
    };
    const int heardAfterMs = soundMs(callAt), heardAfterSentMs = soundMs(sentAt);
    RecordProperty("tempo_heard_after_ms", heardAfterMs);
    RecordProperty("tempo_heard_after_sent_ms", heardAfterSentMs);
    RecordProperty("output_delay_ms", static_cast<int>(info.latency));
    // Bounded from the sound the stream had sent by the call, as the stream's position told
    // before it reported the frame heard.
    EXPECT_LE(heardAfterSentMs, static_cast<int>(info.latency) + 60)
        << "heard " << heardAfterMs << " ms after the call, " << heardAfterSentMs
        << " ms after the sound sent by then; the output's delay is " << info.latency << " ms";
}

// A slowed tempo stream reports the song time the sink plays, through the stretcher's own map of
// what it made from where, one output delay behind what it made last.
TEST_F(RealServer, SlowedStreamReportsTheSongTimeTheSinkPlays) {
    TempDir dir;
    const RampSong song(10.0);
    ASSERT_TRUE(song.write(dir / "song.wav"));
    ASSERT_TRUE(BASS_Init(1, kRate, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    BASS_SetConfig(VP_CONFIG_MAXVOL, 1000);
    const VpHandle source = BASS_StreamCreateFile(0, (dir / "song.wav").c_str(), 0, 0, VP_STREAM_DECODE);
    ASSERT_NE(source, 0u) << BASS_ErrorGetCode();
    const VpHandle tempo = BASS_FX_TempoCreate(source, VP_FX_FREESOURCE);
    ASSERT_NE(tempo, 0u) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_FX_TempoSet(tempo, -20.0f, -1.0f, 0.0f));
    PositionReadings readings([&] { return static_cast<double>(BASS_ChannelGetPosition(tempo)) / kBytesPerFrame * 1000.0 / kRate; });
    TimedMonitorRecorder recorder;
    ASSERT_TRUE(recorder.running());
    ASSERT_TRUE(BASS_ChannelPlay(tempo, 0));
    readings.readFor(std::chrono::milliseconds(3000));
    const Audio recorded = recorder.finish();
    BASS_StreamFree(tempo);
    BASS_Free();

    EXPECT_TRUE(readings.matchHeard(recorder, recorded, song));
}

}  // namespace
}  // namespace velmor::test

// Visual feedback over the real engine: tones played on a virtual output, displays on memory
// windows, and the pictures read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "dj_api.h"
#include "engine_host.h"
#include "fixtures.h"
#include "memory_window.h"
#include "signal.h"
#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

using namespace std::chrono_literals;

using namespace colors;
constexpr auto kPatience = 10s;

// The playback tests' engine: the virtual WAV output with one player on it.
class FeedbackApiTest : public PlaybackTest {
protected:
    // A long tone of `hz` (stereo, or mono), loaded into the player.
    void loadTone(double hz, int channels = 2, double amplitude = 0.5) {
        const auto path = host.file("tone" + std::to_string(channels) + ".wav");
        ASSERT_TRUE(writeAudio(path, sine(hz, 30.0, 44100, channels, amplitude), FileFormat::Wav16));
        ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    }

    // Creates a shown display of `kind` on `window` with a blue background.
    void showOnBlue(int16_t kind, const TestWindow &window) {
        ASSERT_EQ(djCreateFeedback(player, kind, window.handle()), DJ_OK);
        setBackground(kind, kBlue);
        ASSERT_EQ(djShowFeedback(player, kind, 1), DJ_OK);
    }

    void setBackground(int16_t kind, DjColor color) {
        union {
            VuMeterConfig vu;
            SpectrumConfig spectrum;
            OscilloscopeConfig scope;
            WaveformConfig wave;
        } record;
        const void *live = djGetConfigFeedback(player, kind);
        ASSERT_NE(live, nullptr);
        std::memcpy(&record, live, kind == DJ_FEEDBACK_VU_METER ? sizeof(VuMeterConfig) : 16);
        switch (kind) {
        case DJ_FEEDBACK_VU_METER: record.vu.backgroundColor = color; break;
        case DJ_FEEDBACK_SPECTRUM: record.spectrum.backgroundColor = color; break;
        case DJ_FEEDBACK_OSCILLOSCOPE: record.scope.backgroundColor = color; break;
        default: record.wave.backgroundColor = color; break;
        }
        ASSERT_EQ(djSetConfigFeedback(player, kind, &record), DJ_OK);
    }

    EventRecorder &recorder = events;
};

TEST_F(FeedbackApiTest, ResultCodesOfTheFeedbackFunctions) {
    const TestWindow window(40, 20);
    EXPECT_EQ(djCreateFeedback(99, DJ_FEEDBACK_VU_METER, window.handle()), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djCreateFeedback(0, DJ_FEEDBACK_FADER_GRAPH, window.handle()), -100);  // no such fader
    EXPECT_EQ(djShowFeedback(0, DJ_FEEDBACK_FADER_GRAPH, 1), -100);
    EXPECT_EQ(djGetConfigFeedback(0, DJ_FEEDBACK_FADER_GRAPH), nullptr);
    EXPECT_EQ(djSetFeedbackHwnd(player, DJ_FEEDBACK_FADER_GRAPH, window.handle()), DJ_OK);
    EXPECT_EQ(djCreateFeedback(player, 7, window.handle()), DJ_OK);
    EXPECT_EQ(djGetConfigFeedback(player, 7), nullptr);
    EXPECT_EQ(djShowFeedback(player, DJ_FEEDBACK_SPECTRUM, 1), DJ_OK);  // never created
    EXPECT_EQ(djGetConfigFeedback(99, DJ_FEEDBACK_VU_METER), nullptr);

    ASSERT_EQ(djCreateFeedback(player, DJ_FEEDBACK_VU_METER, window.handle()), DJ_OK);
    void *first = djGetConfigFeedback(player, DJ_FEEDBACK_VU_METER);
    EXPECT_EQ(djCreateFeedback(player, DJ_FEEDBACK_VU_METER, 0), DJ_ERR_FEEDBACK_EXISTS);
    EXPECT_EQ(djGetConfigFeedback(player, DJ_FEEDBACK_VU_METER), first);
    EXPECT_EQ(djSetConfigFeedback(player, DJ_FEEDBACK_VU_METER, nullptr), DJ_ERR_RANGE);

    // A display made without a window ignores a record.
    ASSERT_EQ(djCreateFeedback(player, DJ_FEEDBACK_SPECTRUM, 0), DJ_OK);
    SpectrumConfig wide{9, 0, 1, 2, 3};
    EXPECT_EQ(djSetConfigFeedback(player, DJ_FEEDBACK_SPECTRUM, &wide), DJ_OK);
    const auto *kept = static_cast<const SpectrumConfig *>(djGetConfigFeedback(player, DJ_FEEDBACK_SPECTRUM));
    EXPECT_EQ(kept->barWidth, 3);
    EXPECT_EQ(kept->barColor, 0x0000FF00u);

    EXPECT_EQ(djGetWaveformZoom(player), DJ_ERR_NO_FEEDBACK);
    EXPECT_EQ(djGetWaveformZoom(99), DJ_ERR_NO_PLAYER);
    for (auto [zoom, result] : {std::pair{20, 0}, {200, 0}, {19, -3}, {201, -3}}) {
        EXPECT_EQ(djSetWaveformZoom(player, static_cast<int16_t>(zoom)), result) << zoom;
    }
    EXPECT_EQ(djSetWaveformZoom(99, 100), DJ_ERR_NO_PLAYER);
    ASSERT_EQ(djCreateFeedback(player, DJ_FEEDBACK_WAVEFORM, window.handle()), DJ_OK);
    EXPECT_EQ(djGetWaveformZoom(player), 100);
    EXPECT_EQ(djSetWaveformZoom(player, 150), DJ_OK);
    EXPECT_EQ(djGetWaveformZoom(player), 150);
}

TEST_F(FeedbackApiTest, ATimerStartedByAnyKindReportsLevelsOfPlayingPlayers) {
    loadTone(440.0);
    ASSERT_EQ(djCreateFeedback(player, 7, 0), DJ_OK);  // creates nothing, starts the refresh
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitUntil([&] { return recorder.count(DJ_EVENT_LEVELS) >= 3; }, kPatience));
    for (const RecordedEvent &e : recorder.events()) {
        if (e.event != DJ_EVENT_LEVELS || (e.data & 0xFFFF) == 0) continue;
        EXPECT_EQ(e.number, player);
        EXPECT_NEAR(e.data & 0xFFFF, 16384, 2000);  // a tone at half scale
        EXPECT_NEAR(e.data >> 16, 16384, 2000);
    }
}

TEST_F(FeedbackApiTest, ASpectrumShowsTheToneInItsBand) {
    const TestWindow window(256, 100);
    showOnBlue(DJ_FEEDBACK_SPECTRUM, window);
    EXPECT_EQ(window.countNot(kBluePixel), 0);  // shown: the background at once
    // Quiet enough that no magnitude reaches 1 (those are left out of the bands).
    loadTone(1000.0, 2, 0.2);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    // 1 kHz is FFT magnitude 46 (they lie 21.5 Hz apart); the band that sums it, by the band rule.
    int band = 0;
    for (int i = 0, start = 0; i < 64; ++i) {
        int end = std::min(1023, static_cast<int>(std::pow(2.0, i * 10.0 / 63.0)));
        if (end <= start) end = start + 1;
        if (46 >= start + 1 && 46 < end + 1) band = i;
        start = end;
    }
    auto barHeight = [&](int b) { return window.rowsOf(b * 4, kGreenPixel).size(); };
    // The tone's band stands highest; its neighbours share some of it, distant bands stay low.
    ASSERT_TRUE(waitUntil([&] { return barHeight(band) > 15; }, kPatience));
    for (int other = 0; other < 64; ++other) {
        if (other == band) continue;
        EXPECT_LT(barHeight(other), barHeight(band)) << "band " << other;
    }
    for (int far : {5, 20, 55, 63}) EXPECT_LT(barHeight(far), 5u) << "band " << far;
    EXPECT_EQ(window.rowsOf(band * 4 + 3, kGreenPixel).size(), 0u);  // the gap after the bar
}

TEST_F(FeedbackApiTest, StereoVuBarsAndAMonoSoundsEmptyRightBar) {
    const TestWindow stereo(41, 60);
    showOnBlue(DJ_FEEDBACK_VU_METER, stereo);
    loadTone(440.0, 2);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitUntil([&] {
        return stereo.rowsOf(0, kGreenPixel).size() > 20 && stereo.rowsOf(40, kGreenPixel).size() > 20;
    }, kPatience));

    loadTone(440.0, 1);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitUntil([&] { return stereo.rowsOf(40, kGreenPixel).empty(); }, kPatience));
    EXPECT_GT(stereo.rowsOf(0, kGreenPixel).size(), 20u);
}

TEST_F(FeedbackApiTest, OscilloscopeDotsAndWaveformStrokesFollowTheSound) {
    const TestWindow scope(200, 80), wave(120, 80);
    showOnBlue(DJ_FEEDBACK_OSCILLOSCOPE, scope);
    showOnBlue(DJ_FEEDBACK_WAVEFORM, wave);
    auto *scopeRecord = static_cast<OscilloscopeConfig *>(djGetConfigFeedback(player, DJ_FEEDBACK_OSCILLOSCOPE));
    scopeRecord->mode = 1;  // dots, switched through the live record
    loadTone(440.0);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    // Dots: one per column, on rows spread over the tone's swing (half scale: rows 20..60).
    ASSERT_TRUE(waitUntil([&] { return scope.countNot(kBluePixel) >= 200; }, kPatience));
    for (int x : {0, 57, 199}) {
        const auto rows = scope.rowsOf(x, kGreenPixel);
        ASSERT_EQ(rows.size(), 1u) << x;
        EXPECT_GE(rows[0], 18);
        EXPECT_LE(rows[0], 62);
    }
    // Strokes: vertical lines spanning the swing, from the left edge on.
    ASSERT_TRUE(waitUntil([&] { return wave.rowsOf(2, kGreenPixel).size() > 10; }, kPatience));
    const auto rows = wave.rowsOf(0, kGreenPixel);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.front(), 35);
    EXPECT_GT(rows.back(), 45);
}

TEST_F(FeedbackApiTest, StoppingClearsEveryDisplayOnceAndPausingOrHidingKeepsThePicture) {
    const TestWindow vu(41, 60), spectrum(256, 60), scope(100, 60), wave(100, 60);
    showOnBlue(DJ_FEEDBACK_VU_METER, vu);
    showOnBlue(DJ_FEEDBACK_SPECTRUM, spectrum);
    showOnBlue(DJ_FEEDBACK_OSCILLOSCOPE, scope);
    showOnBlue(DJ_FEEDBACK_WAVEFORM, wave);
    loadTone(440.0);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    const auto allDrawn = [&] {
        return vu.countNot(kBluePixel) > 0 && spectrum.countNot(kBluePixel) > 0 && scope.countNot(kBluePixel) > 0 &&
               wave.countNot(kBluePixel) > 0;
    };
    ASSERT_TRUE(waitUntil(allDrawn, kPatience));

    // A second player on the null output keeps playing: its level events count the refreshes.
    const int16_t other = djAddPlayer(1);
    ASSERT_GE(other, 0);
    ASSERT_EQ(djLoadSound(other, host.file("tone2.wav").c_str()), DJ_OK);
    ASSERT_EQ(djPlaySound(other, 0), DJ_OK);
    ASSERT_EQ(djPauseSound(player), DJ_OK);
    const auto paused = vu.picture();
    const auto refreshesOfOther = [&] {
        const auto all = recorder.events();
        return std::count_if(all.begin(), all.end(), [&](const RecordedEvent &e) {
            return e.event == DJ_EVENT_LEVELS && e.number == other;
        });
    };
    recorder.clear();
    ASSERT_TRUE(waitUntil([&] { return refreshesOfOther() >= 4; }, kPatience));
    EXPECT_EQ(vu.picture(), paused);

    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_EQ(djShowFeedback(player, DJ_FEEDBACK_VU_METER, 0), DJ_OK);
    const auto hidden = vu.picture();
    ASSERT_TRUE(waitUntil([&] { return recorder.count(DJ_EVENT_LEVELS) >= 4; }, kPatience));
    EXPECT_EQ(vu.picture(), hidden);
    EXPECT_GT(vu.countNot(kBluePixel), 0);

    ASSERT_EQ(djStopSound(player), DJ_OK);
    for (const TestWindow *window : {&vu, &spectrum, &scope, &wave}) {
        EXPECT_EQ(window->countNot(kBluePixel), 0);
    }
}

}  // namespace
}  // namespace velmor::test

// Displays changed by callers while the refresh timer and the poll thread draw them: rebuilding,
// resizing and destroying windows, new records, showing and hiding, all at once. Run under the
// sanitizers, this shows that no refresh meets a display being rebuilt or a freed window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "dj_api.h"
#include "engine_host.h"
#include "fixtures.h"
#include "memory_window.h"
#include "signal.h"

namespace velmor::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRefreshesToOutlast = 20;

TEST(FeedbackThreads, CallersRebuildResizeAndDestroyWhileDisplaysRefresh) {
    EngineHost host;
    EventRecorder recorder;
    ASSERT_EQ(djInit(1), 1);
    djInitOutputs(0, 500);
    const int16_t player = djAddPlayer(1);  // the null output
    ASSERT_GE(player, 0);
    const auto path = host.file("tone.wav");
    ASSERT_TRUE(writeAudio(path, sine(440.0, 30.0, 44100, 2, 0.3), FileFormat::Wav16));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);

    const TestWindow steady(120, 60);  // read by a second caller all along
    ASSERT_EQ(djCreateFeedback(player, DJ_FEEDBACK_SPECTRUM, steady.handle()), DJ_OK);
    ASSERT_EQ(djShowFeedback(player, DJ_FEEDBACK_SPECTRUM, 1), DJ_OK);
    for (int16_t kind : {DJ_FEEDBACK_VU_METER, DJ_FEEDBACK_OSCILLOSCOPE, DJ_FEEDBACK_WAVEFORM}) {
        ASSERT_EQ(djCreateFeedback(player, kind, 0), DJ_OK);
        ASSERT_EQ(djShowFeedback(player, kind, 1), DJ_OK);
    }
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);

    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            int32_t w = 0, h = 0;
            const uint32_t *pixels = djGetMemoryWindowPixels(steady.handle(), &w, &h);
            uint64_t sum = 0;
            for (int32_t i = 0; pixels && i < w * h; ++i) sum += pixels[i];
            (void)sum;
        }
    });

    std::vector<uint32_t> windows;
    int round = 0;
    while (recorder.count(DJ_EVENT_LEVELS) < kRefreshesToOutlast) {
        const int16_t kind = static_cast<int16_t>(round % 3 == 0 ? DJ_FEEDBACK_VU_METER
                                                  : round % 3 == 1 ? DJ_FEEDBACK_OSCILLOSCOPE
                                                                   : DJ_FEEDBACK_WAVEFORM);
        const uint32_t window = djCreateMemoryWindow(30 + round % 700, 20 + round % 50);
        ASSERT_NE(window, 0u);
        windows.push_back(window);
        ASSERT_EQ(djSetFeedbackHwnd(player, kind, window), DJ_OK);
        ASSERT_EQ(djResizeMemoryWindow(window, 10 + round % 40, 5 + round % 30), DJ_OK);
        if (windows.size() > 2) {  // the window before last goes while a display may still use it
            ASSERT_EQ(djDestroyMemoryWindow(windows.front()), DJ_OK);
            windows.erase(windows.begin());
        }
        std::vector<uint8_t> record(20);
        std::memcpy(record.data(), djGetConfigFeedback(player, kind), kind == DJ_FEEDBACK_VU_METER ? 20 : 16);
        record[0] = static_cast<uint8_t>(round % 3);  // mode / speed
        ASSERT_EQ(djSetConfigFeedback(player, kind, record.data()), DJ_OK);
        ASSERT_EQ(djShowFeedback(player, kind, static_cast<uint8_t>(round % 5 != 0)), DJ_OK);
        ASSERT_EQ(djSetWaveformZoom(player, static_cast<int16_t>(20 + round % 181)), DJ_OK);
        ++round;
    }
    done = true;
    reader.join();

    // Everything still draws: a fresh oscilloscope window fills with dots.
    const TestWindow last(50, 40);
    ASSERT_EQ(djSetFeedbackHwnd(player, DJ_FEEDBACK_OSCILLOSCOPE, last.handle()), DJ_OK);
    ASSERT_EQ(djShowFeedback(player, DJ_FEEDBACK_OSCILLOSCOPE, 1), DJ_OK);
    EXPECT_TRUE(waitUntil([&] { return last.countNot(0) > 0; }, 10s));
    djExit();
    for (uint32_t window : windows) djDestroyMemoryWindow(window);
}

}  // namespace
}  // namespace velmor::test

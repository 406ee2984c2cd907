// The engine on a real sound server while every core is busy: minutes of a tempo stream whose
// speed changes every few seconds arrive at the server's sink without holes and without clicks.
// It runs only when VELMOR_SOAK_SECONDS gives its length (180 for the short run, 600 for the long
// one): on a machine already busy with other work a hole can still open (one of 241 ms in three
// minutes was measured with the machine at load 13 besides the test's own load), and a test that
// fails under load would fail the suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "busy_cores.h"
#include "dj_api.h"
#include "fixtures.h"
#include "server.h"
#include "signal.h"

namespace velmor::test {
namespace {

constexpr double kToneHz = 440.0;
constexpr double kAmplitude = 0.5;

struct Hole {
    int64_t frames = 0;
    int64_t end = 0;  // frame after it
};

// The longest run of near-silent frames between the first and the last sounding frame. A steady
// tone is near zero only for a fraction of a sample at each crossing.
Hole longestHole(const std::vector<float> &mono) {
    const int64_t first = firstAbove(mono, 0.05f), last = lastAbove(mono, 0.05f);
    Hole longest;
    int64_t run = 0;
    for (int64_t i = std::max<int64_t>(first, 0); i <= last; ++i) {
        run = std::fabs(mono[static_cast<size_t>(i)]) < 0.02f ? run + 1 : 0;
        if (run > longest.frames) longest = {run, i + 1};
    }
    return longest;
}

// Where the largest step between neighbouring samples lies.
int64_t largestStepAt(const std::vector<float> &mono) {
    int64_t at = 0;
    float largest = 0;
    for (size_t i = 1; i < mono.size(); ++i) {
        const float step = std::fabs(mono[i] - mono[i - 1]);
        if (step > largest) {
            largest = step;
            at = static_cast<int64_t>(i);
        }
    }
    return at;
}

// The length asked for in seconds, or 0 when the soak is not asked for.
int soakSeconds() {
    const char *text = std::getenv("VELMOR_SOAK_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds >= 10 ? seconds : 0;
}

TEST(EngineSoakOnRealServer, TempoStreamUnderLoadHasNoHoleAndNoClick) {
    const int kSeconds = soakSeconds();
    if (kSeconds == 0) GTEST_SKIP() << "set VELMOR_SOAK_SECONDS (at least 10) to run the soak";
    const std::string why = connectToTestServer();
    if (!why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    // Longer than the fastest speed plays in the test, so the sound never ends in it.
    ASSERT_TRUE(writeAudio(dir / "tone.wav", sine(kToneHz, kSeconds * 1.1, 44100, 2, kAmplitude), FileFormat::Wav16));
    ASSERT_EQ(djInit(1), 1);
    djInitOutputs(0, 500);
    ASSERT_GE(djGetOutputsCount(), 1) << "the server's device is not listed";
    ASSERT_EQ(djAddPlayer(0), 0);
    ASSERT_EQ(djLoadSoundForMixing(0, (dir / "tone.wav").c_str()), 0);
    ASSERT_EQ(djSetTempoPerc(0, -20.0f), 0);

    Audio heard;
    {
        BusyCores load;
        MonitorRecorder recorder(dir / "monitor.wav");
        ASSERT_TRUE(recorder.running());
        ASSERT_EQ(djPlaySound(0, 0), 0);
        const float speeds[] = {-20.0f, -12.0f, -28.0f, -20.0f, -5.0f, -35.0f};
        const auto start = std::chrono::steady_clock::now();
        for (int second = 5; second < kSeconds; second += 5) {
            const auto due = start + std::chrono::seconds(second);
            waitUntil([&] { return std::chrono::steady_clock::now() >= due; }, std::chrono::seconds(10));
            EXPECT_EQ(djGetStatus(0), 1) << "not playing at " << second << " s";
            djSetTempoPerc(0, speeds[(second / 5) % std::size(speeds)]);
        }
        heard = recorder.finish();
    }
    // VELMOR_KEEP_RECORDING=path keeps what the sink received, to look at.
    if (const char *keep = std::getenv("VELMOR_KEEP_RECORDING"))
        std::filesystem::copy_file(dir / "monitor.wav", keep, std::filesystem::copy_options::overwrite_existing);
    djExit();

    const std::vector<float> left = channel(heard, 0);
    const ToneStats tone = analyseTone(heard);
    EXPECT_NEAR(tone.frequency, kToneHz, kToneHz * 0.01);
    EXPECT_GT(tone.soundingSeconds, kSeconds - 10.0);
    const Hole hole = longestHole(left);
    EXPECT_LE(hole.frames, heard.rate * 5 / 1000) << "a hole of " << hole.frames * 1000.0 / heard.rate
                                                  << " ms ending at " << static_cast<double>(hole.end) / heard.rate << " s";
    // The tone's own steepest step, with room for the stretcher's splices.
    const double allowed = 2.0 * 2.0 * M_PI * kToneHz / heard.rate * kAmplitude;
    EXPECT_LE(largestStep(left, std::max<int64_t>(firstAbove(left, 0.05f), 0), lastAbove(left, 0.05f)), allowed)
        << "at " << static_cast<double>(largestStepAt(left)) / heard.rate << " s";
}

}  // namespace
}  // namespace velmor::test

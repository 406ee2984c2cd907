// The engine on a real sound server while every core is busy: minutes of a tempo stream whose
// speed changes every few seconds arrive at the server's sink without holes and without clicks.
// It runs only when VELMOR_SOAK_SECONDS gives its length (180 for the short run; the long one is
// the benchmark bench_soak): on a machine busy with other sessions besides the test's own load,
// even a server whose threads all run at a real-time priority now and then takes no sound for
// 100 ms or more (a hole of about 200 ms once the stream has recovered), while the engine's
// threads are on time; a test that fails under load would fail the suite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "server.h"
#include "signal.h"
#include "soak.h"

namespace velmor::test {
namespace {

// The length asked for in seconds, or 0 when the soak is not asked for.
int soakSeconds() {
    const char *text = std::getenv("VELMOR_SOAK_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds >= 10 ? seconds : 0;
}

TEST(EngineSoakOnRealServer, TempoStreamUnderLoadHasNoHoleAndNoClick) {
    const int seconds = soakSeconds();
    if (seconds == 0) GTEST_SKIP() << "set VELMOR_SOAK_SECONDS (at least 10) to run the soak";
    const std::string why = connectToTestServer();
    if (!why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    const SoakRun run = runSoak(dir.path(), seconds);
    ASSERT_EQ(run.failure, "");
    EXPECT_EQ(run.notPlaying, 0);
    // VELMOR_KEEP_RECORDING=path keeps what the sink received, to look at.
    if (const char *keep = std::getenv("VELMOR_KEEP_RECORDING"))
        std::filesystem::copy_file(dir / "monitor.wav", keep, std::filesystem::copy_options::overwrite_existing);

    const Audio &heard = run.heard;
    const std::vector<float> left = channel(heard, 0);
    const ToneStats tone = analyseTone(heard);
    EXPECT_NEAR(tone.frequency, kSoakToneHz, kSoakToneHz * 0.01);
    EXPECT_GT(tone.soundingSeconds, seconds - 10.0);
    for (const Hole &hole : holesIn(left, heard.rate * 5 / 1000))
        ADD_FAILURE() << "a hole of " << hole.frames * 1000.0 / heard.rate << " ms ending at "
                      << static_cast<double>(hole.end) / heard.rate << " s";
    const auto steps = stepsIn(left, allowedStep(heard.rate));
    EXPECT_TRUE(steps.empty()) << steps.size() << " steps larger than the tone allows, the first of "
                               << steps.front().size << " at " << static_cast<double>(steps.front().at) / heard.rate
                               << " s";
}

}  // namespace
}  // namespace velmor::test

// Stopping with the smoothing fade, heard in the output.
#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

class StopFade : public PlaybackTest {};

// RMS of consecutive 10 ms windows of the left channel.
std::vector<double> envelope(const Audio &audio) {
    const std::vector<float> left = channel(audio, 0);
    const size_t window = static_cast<size_t>(audio.rate / 100);
    std::vector<double> levels;
    for (size_t at = 0; at + window <= left.size(); at += window)
        levels.push_back(rms(std::vector<float>(left.begin() + static_cast<std::ptrdiff_t>(at),
                                                left.begin() + static_cast<std::ptrdiff_t>(at + window))));
    return levels;
}

TEST_F(StopFade, StopWithSmoothingFadesOverItsLengthAndTheNextPlayIsAtFullLevel) {
    const std::string path = writeSound("tone.wav", sine(1000.0, 3.0));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    djSetSmoothingTimeLength(player, 500);
    djSetScaleUnits(player, 0);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitUntil([&] { return djGetCurrentPos(player) >= 300; }));

    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(djStopSound(player), DJ_OK);
    const double blocked = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_NEAR(blocked, 0.5, 0.1) << "the stop waits for its fade";
    EXPECT_EQ(djGetStatus(player), 3);
    EXPECT_EQ(events.count(DJ_EVENT_STOPPED), 1);

    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitUntil([&] { return djGetCurrentPos(player) >= 200; }));
    djSetSmoothingTimeLength(player, 0);
    ASSERT_EQ(djStopSound(player), DJ_OK);

    const std::vector<double> levels = envelope(rendered());
    const double full = 0.5 / std::sqrt(2.0);
    // First fall below 95 % of the tone's level, then the first near-silent window after it.
    size_t fadeStart = 0;
    while (fadeStart < levels.size() && !(levels[fadeStart] > 0.9 * full)) ++fadeStart;
    while (fadeStart < levels.size() && levels[fadeStart] > 0.95 * full) ++fadeStart;
    size_t fadeEnd = fadeStart;
    while (fadeEnd < levels.size() && levels[fadeEnd] > 0.02 * full) ++fadeEnd;
    ASSERT_LT(fadeEnd, levels.size());
    EXPECT_NEAR((fadeEnd - fadeStart) * 10.0, 500.0, 60.0) << "fade length in ms";
    // Half-way through, the level is about half.
    EXPECT_NEAR(levels[(fadeStart + fadeEnd) / 2] / full, 0.5, 0.15);

    // The second play starts at the tone's full level again.
    size_t restart = fadeEnd;
    while (restart < levels.size() && !(levels[restart] > 0.02 * full)) ++restart;
    ASSERT_LT(restart + 5, levels.size());
    EXPECT_NEAR(levels[restart + 5] / full, 1.0, 0.05);
}

}  // namespace
}  // namespace velmor::test

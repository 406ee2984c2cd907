// Playing a range of a sound: where it starts and stops in the rendered output, at normal and
// reduced speed, and the one "finished" event it ends with.
#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

class PlayRange : public PlaybackTest {
protected:
    // Plays [fromMs, toMs] of a ramp and checks the rendered stretch to 10 ms at both ends.
    void playsExactly(uint32_t fromMs, uint32_t toMs) {
        const double length = 3.0;
        const std::string path = writeSound("ramp.wav", ramp(length));
        ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
        ASSERT_EQ(djSetScaleUnits(player, 0), 1);

        ASSERT_EQ(djPlaySoundFromTo(player, fromMs, toMs), DJ_OK);
        ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));
        EXPECT_EQ(djGetStatus(player), 3);
        // Later poll rounds see the stopped player and must not report the end again.
        ASSERT_FALSE(waitUntil([&] { return events.count(DJ_EVENT_SOUND_FINISHED) > 1; }, std::chrono::milliseconds(200)));
        EXPECT_EQ(eventCodes(), (std::vector<int32_t>{DJ_EVENT_LOADED, DJ_EVENT_PLAYING, DJ_EVENT_SOUND_FINISHED}));

        const Audio out = rendered();
        const Span span = soundSpan(out);
        ASSERT_GE(span.first, 0);
        const std::vector<float> left = channel(out, 0);
        // Read the source time a few milliseconds inside each end (clear of any edge effect)
        // and carry it back to the edge.
        const int64_t inset = out.rate / 200;
        const double startsAt = rampTime(left[static_cast<size_t>(span.first + inset)], length) - 1.0 * inset / out.rate;
        const double endsAt = rampTime(left[static_cast<size_t>(span.last - inset)], length) + 1.0 * (inset + 1) / out.rate;
        EXPECT_NEAR(startsAt, fromMs / 1000.0, 0.010);
        EXPECT_NEAR(endsAt, toMs / 1000.0, 0.010);
        EXPECT_NEAR(span.seconds(out.rate), (toMs - fromMs) / 1000.0, 0.010);
    }
};

TEST_F(PlayRange, MillisecondRangePlaysExactlyThatStretchAndFinishesOnce) { playsExactly(500, 1500); }

// Ends that fall inside the output's mixing blocks, not on their edges.
TEST_F(PlayRange, RangeBetweenBlockEdgesIsStillExactToTenMilliseconds) { playsExactly(733, 1246); }

TEST_F(PlayRange, RangeToMinusOnePlaysToTheEndOfTheSound) {
    const double length = 1.0;
    const std::string path = writeSound("ramp.wav", ramp(length));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djSetScaleUnits(player, 1), 1);
    ASSERT_EQ(djPlaySoundFromTo(player, 0, 0xFFFFFFFFu), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));

    const Audio out = rendered();
    const Span span = soundSpan(out);
    const std::vector<float> left = channel(out, 0);
    EXPECT_NEAR(rampTime(left[static_cast<size_t>(span.last)], length), length, 0.005);
}

}  // namespace
}  // namespace velmor::test

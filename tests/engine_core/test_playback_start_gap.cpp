// A pause of a set length between the end heard of a player's sound and its next start
// (djSetStartGap), also when the next start is of a sound loaded in the pause: the rendered
// silence between the two is the gap, to the frame.
#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

class StartGap : public PlaybackTest {};

// The frames of silence between the first sounding stretch of `out` and the next.
int64_t silenceAfterFirstSound(const Audio &out) {
    const std::vector<float> left = channel(out, 0);
    const int64_t first = firstAbove(left, 0.01f);
    if (first < 0) return -1;
    int64_t end = first;
    while (end < static_cast<int64_t>(left.size()) && left[static_cast<size_t>(end)] > 0.01f) ++end;
    const int64_t next = firstAbove(left, 0.01f, end);
    return next < 0 ? -1 : next - end;
}

TEST_F(StartGap, TheNextSoundLoadedInThePauseIsHeardTheGapAfterTheEnd) {
    const std::string first = writeSound("first.wav", ramp(0.3));
    const std::string next = writeSound("next.wav", ramp(0.3));
    ASSERT_EQ(djLoadSound(player, first.c_str()), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));
    constexpr float kGapMs = 1000.0f;  // far longer than a busy machine needs for the load
    ASSERT_EQ(djSetStartGap(player, kGapMs), DJ_OK);
    ASSERT_EQ(djLoadSound(player, next.c_str()), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED, 2));

    const Audio out = rendered();
    EXPECT_NEAR(static_cast<double>(silenceAfterFirstSound(out)), kGapMs / 1000.0 * out.rate, 2.0);
}

// The gap is used by the play it was asked for: a sound loaded after that play starts at once.
TEST_F(StartGap, AGapUsedByAPlayIsNotCarriedToTheNextLoad) {
    const std::string first = writeSound("first.wav", ramp(0.3));
    const std::string next = writeSound("next.wav", ramp(0.3));
    ASSERT_EQ(djLoadSound(player, first.c_str()), DJ_OK);
    ASSERT_EQ(djSetStartGap(player, 5000.0f), DJ_OK);  // the sound never ended: no wait
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));
    ASSERT_EQ(djLoadSound(player, next.c_str()), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED, 2));

    const Audio out = rendered();
    const int64_t silence = silenceAfterFirstSound(out);
    ASSERT_GE(silence, 0);
    EXPECT_LT(silence, out.rate * 5 / 2) << "the next sound waited for the gap of the play before";
}

}  // namespace
}  // namespace velmor::test

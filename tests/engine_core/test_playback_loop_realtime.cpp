// A range played round and round (djPlaySoundFromToLooped), checked in the rendered output:
// the seams leave no hole and no click, every pass lasts the range's length (at the tempo's
// speed) and raises one event 0, and stopping ends the loop.
#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

constexpr double kSoundSeconds = 3.0;
constexpr double kToneHz = 441.0;
constexpr float kTone = 0.5f;

// Left: a steady tone, so any hole or click at a seam shows; right: the ramp, whose value tells
// the source time every frame came from.
Audio toneAndRamp() {
    Audio audio = ramp(kSoundSeconds);
    for (size_t f = 0; f < audio.samples.size() / 2; ++f)
        audio.samples[f * 2] = kTone * static_cast<float>(std::sin(2.0 * M_PI * kToneHz * static_cast<double>(f) / kRate));
    return audio;
}

// Frames of the rendering where the source time (right channel) jumps back: the seams.
std::vector<int64_t> seams(const std::vector<float> &right, int64_t begin, int64_t end) {
    std::vector<int64_t> found;
    // A seam's 5 ms cross-fade falls by the range's whole height; the ramp itself rises.
    const int64_t span = kRate / 100;
    for (int64_t i = begin; i + span < end; ++i) {
        if (right[static_cast<size_t>(i)] - right[static_cast<size_t>(i + span)] < 0.02f) continue;
        // The seam is where the fall begins; a fall to silence is the stop's fade.
        while (i + span < end && right[static_cast<size_t>(i + 1)] > right[static_cast<size_t>(i)] - 1e-4f) ++i;
        if (i + 3 * span < end && right[static_cast<size_t>(i + 3 * span)] > 0.05f) found.push_back(i);
        i += 2 * span;
    }
    return found;
}

// The longest run of near-silent frames in [begin, end).
int64_t longestSilence(const std::vector<float> &mono, int64_t begin, int64_t end) {
    int64_t longest = 0, run = 0;
    for (int64_t i = begin; i < end; ++i) {
        run = std::fabs(mono[static_cast<size_t>(i)]) < 0.01f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

class LoopedRange : public PlaybackTest {
protected:
    // Plays [fromMs, toMs) at `tempo` until `passes` passes have ended, then checks the render.
    void loopsSeamlessly(uint32_t fromMs, uint32_t toMs, float tempo, int passes) {
        const std::string path = writeSound("tone.wav", toneAndRamp());
        ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
        if (tempo != 0.0f) {
            ASSERT_EQ(djSetTempoPerc(player, tempo), DJ_OK);
        }

        ASSERT_EQ(djPlaySoundFromToLooped(player, fromMs, toMs, DJ_UNIT_MILLISECONDS), DJ_OK);
        ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED, passes, std::chrono::seconds(30)));
        EXPECT_EQ(djGetStatus(player), DJ_STATUS_PLAYING);
        // The position stays inside the range; the render goes on well into the next pass.
        uint32_t positionMs = 0;
        ASSERT_TRUE(waitUntil([&] {
            return djGetSoundTimes(player, &positionMs, nullptr) == DJ_OK && positionMs >= fromMs + 80 && positionMs < fromMs + 150;
        }));
        ASSERT_EQ(djStopSound(player), DJ_OK);
        const int heard = events.count(DJ_EVENT_SOUND_FINISHED);
        // The loop has ended: no pass follows.
        EXPECT_FALSE(waitUntil([&] { return events.count(DJ_EVENT_SOUND_FINISHED) > heard; }, std::chrono::milliseconds(400)));

        const Audio out = rendered();
        const std::vector<float> left = channel(out, 0), right = channel(out, 1);
        const Span span = soundSpan(out, 0.05f);
        ASSERT_GE(span.first, 0);
        const std::vector<int64_t> at = seams(right, span.first, span.last);
        // Every pass reported ended at a seam heard, and at most one more began before the stop.
        ASSERT_GE(static_cast<int>(at.size()), heard);
        EXPECT_LE(static_cast<int>(at.size()), heard + 1);

        const double speed = 1.0 + tempo / 100.0;
        const double passFrames = (toMs - fromMs) / 1000.0 * out.rate / speed;
        // A stretcher moves sound in windows of several milliseconds: a pass may end a window
        // early or late, but the passes keep the range's length on average.
        const double slack = tempo == 0.0f ? 0.002 : 0.010;
        for (size_t i = 1; i < at.size(); ++i)
            EXPECT_NEAR(static_cast<double>(at[i] - at[i - 1]), passFrames, out.rate * slack) << "pass " << i;
        EXPECT_NEAR(static_cast<double>(at.back() - at.front()) / static_cast<double>(at.size() - 1), passFrames,
                    out.rate * 0.001);
        // Where each pass ends and the next begins, in source time (clear of the cross-fade).
        const int64_t clear = out.rate / 100;
        for (size_t i = 0; i < at.size(); ++i) {
            const double endsAt = rampTime(right[static_cast<size_t>(at[i] - clear)], kSoundSeconds);
            const double startsAt = rampTime(right[static_cast<size_t>(at[i] + 2 * clear)], kSoundSeconds);
            EXPECT_NEAR(endsAt, toMs / 1000.0 - clear * speed / out.rate, 2 * slack) << "seam " << i;
            EXPECT_NEAR(startsAt, fromMs / 1000.0 + 2 * clear * speed / out.rate, 2 * slack) << "seam " << i;
        }

        // From the start to the last seam and a little beyond: no hole, no click.
        const int64_t end = at.back() + out.rate / 20;
        EXPECT_LE(longestSilence(left, span.first, end), out.rate / 1000);
        const double toneStep = 2.0 * M_PI * kToneHz / out.rate * peak(left);
        EXPECT_LE(largestStep(left, span.first, end), 1.3 * toneStep);
    }
};

// The range's length is no whole number of the tone's periods, so a seam without a cross-fade
// would jump.
TEST_F(LoopedRange, TenPassesAtNormalSpeedJoinWithoutHoleOrClick) { loopsSeamlessly(1001, 1303, 0.0f, 10); }

TEST_F(LoopedRange, TenPassesAtRaisedTempoGoRoundInTheSoundsOwnTime) { loopsSeamlessly(1001, 1303, 20.0f, 10); }

TEST_F(LoopedRange, RangesThatCannotLoopAreRefused) {
    const std::string path = writeSound("tone.wav", toneAndRamp());
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    EXPECT_EQ(djPlaySoundFromToLooped(player, 500, 500, DJ_UNIT_MILLISECONDS), DJ_ERR_RANGE);
    EXPECT_EQ(djPlaySoundFromToLooped(player, 600, 500, DJ_UNIT_MILLISECONDS), DJ_ERR_RANGE);
    EXPECT_EQ(djPlaySoundFromToLooped(player, 0, 10, 9), DJ_ERR_RANGE);
    EXPECT_EQ(djPlaySoundFromToLooped(player, 0, 10, DJ_UNIT_MILLISECONDS), DJ_OK);
}

}  // namespace
}  // namespace velmor::test

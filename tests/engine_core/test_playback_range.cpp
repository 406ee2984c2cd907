// Playing a range of a sound: where it starts and stops in the rendered output, at normal and
// reduced speed, and the one "finished" event it ends with.
#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

class PlayRange : public PlaybackTest {};

TEST_F(PlayRange, MillisecondRangePlaysExactlyThatStretchAndFinishesOnce) {
    const double length = 3.0;
    const std::string path = writeSound("ramp.wav", ramp(length));
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djSetScaleUnits(player, 0), 1);

    ASSERT_EQ(djPlaySoundFromTo(player, 500, 1500), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));
    EXPECT_EQ(djGetStatus(player), 3);
    // Later poll rounds see the stopped player and must not report the end again.
    ASSERT_FALSE(waitUntil([&] { return events.count(DJ_EVENT_SOUND_FINISHED) > 1; }, std::chrono::milliseconds(200)));
    EXPECT_EQ(eventCodes(), (std::vector<int32_t>{DJ_EVENT_LOADED, DJ_EVENT_PLAYING, DJ_EVENT_SOUND_FINISHED}));

    const Audio out = rendered();
    const Span span = soundSpan(out);
    ASSERT_GE(span.first, 0);
    const std::vector<float> left = channel(out, 0);
    // Read the source time a few milliseconds inside each end (clear of any edge effect) and
    // carry it back to the edge.
    const int64_t inset = out.rate / 200;
    const double startsAt = rampTime(left[static_cast<size_t>(span.first + inset)], length) - 1.0 * inset / out.rate;
    const double endsAt = rampTime(left[static_cast<size_t>(span.last - inset)], length) + 1.0 * (inset + 1) / out.rate;
    EXPECT_NEAR(startsAt, 0.5, 0.010);
    EXPECT_NEAR(endsAt, 1.5, 0.010);
    EXPECT_NEAR(span.seconds(out.rate), 1.0, 0.010);
}

TEST_F(PlayRange, RangeAtReducedTempoTakesLongerAndEndsAtTheSamePlaceInTheSound) {
    // The sweep's local frequency names the source time: 200 Hz + 1000 Hz per second.
    const std::string path = writeSound("sweep.wav", sweep(200.0, 2200.0, 2.0));
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djSetTempoPerc(player, -40.0f), DJ_OK);
    ASSERT_EQ(djSetScaleUnits(player, 0), 1);

    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(djPlaySoundFromTo(player, 500, 1500), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_NEAR(wall, 1.0 / 0.6, 0.06);
    EXPECT_EQ(events.count(DJ_EVENT_SOUND_FINISHED), 1);

    const Audio out = rendered();
    const Span span = soundSpan(out, 0.05f);
    ASSERT_GE(span.first, 0);
    EXPECT_NEAR(span.seconds(out.rate), 1.0 / 0.6, 0.03);
    const std::vector<float> left = channel(out, 0);
    const int64_t window = out.rate / 20;  // 50 ms, i.e. 30 ms of source at this tempo
    const double lastHz = frequency(std::vector<float>(left.begin() + span.last - window, left.begin() + span.last), out.rate);
    const double firstHz =
        frequency(std::vector<float>(left.begin() + span.first, left.begin() + span.first + window), out.rate);
    // Centre of each window in source time: 15 ms of source from the edge.
    EXPECT_NEAR((lastHz - 200.0) / 1000.0 + 0.015, 1.5, 0.03);
    EXPECT_NEAR((firstHz - 200.0) / 1000.0 - 0.015, 0.5, 0.03);
}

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

TEST_F(PlayRange, PercentRangeCountsFromTheSoundsOwnDurationAtAnyTempo) {
    const std::string path = writeSound("sweep.wav", sweep(200.0, 2200.0, 2.0));
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djSetTempoPerc(player, 25.0f), DJ_OK);
    ASSERT_EQ(djSetScaleUnits(player, 4), 1);
    ASSERT_EQ(djPlaySoundFromTo(player, 50, 75), DJ_OK);  // 1.0 s .. 1.5 s of the sound
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));

    const Audio out = rendered();
    const Span span = soundSpan(out, 0.05f);
    const std::vector<float> left = channel(out, 0);
    const int64_t window = out.rate / 25;  // 40 ms, 50 ms of source
    const double firstHz =
        frequency(std::vector<float>(left.begin() + span.first, left.begin() + span.first + window), out.rate);
    EXPECT_NEAR((firstHz - 200.0) / 1000.0 - 0.025, 1.0, 0.03);
    EXPECT_NEAR(span.seconds(out.rate), 0.5 / 1.25, 0.03);
}

}  // namespace
}  // namespace velmor::test

// Sounds played through a tempo stream, checked in the rendered output to the millisecond:
// a range at reduced tempo, a percent range at raised tempo, a pitch change. Tempo streams
// decode only a little ahead of the output (so live changes are heard at once); these tests
// run on their own (see CMakeLists.txt) so that a loaded machine does not starve them.
#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

class TempoRealtime : public PlaybackTest {};

TEST_F(TempoRealtime, RangeAtReducedTempoTakesLongerAndEndsAtTheSamePlaceInTheSound) {
    // The sweep's local frequency names the source time: 200 Hz + 1000 Hz per second.
    const std::string path = writeSound("sweep.wav", sweep(200.0, 2200.0, 2.0));
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djSetTempoPerc(player, -40.0f), DJ_OK);
    ASSERT_EQ(djSetScaleUnits(player, 0), 1);

    ASSERT_EQ(djPlaySoundFromTo(player, 500, 1500), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));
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


TEST_F(TempoRealtime, PercentRangeCountsFromTheSoundsOwnDurationAtAnyTempo) {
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


TEST_F(TempoRealtime, PitchDownAnOctaveIsHeardAndRaisesNoEvent) {
    const std::string path = writeSound("tone.wav", sine(880.0, 1.0));
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djSetPitch(player, -12), DJ_OK);
    EXPECT_EQ(events.count(DJ_EVENT_DURATION_CHANGED), 0);
    djSetScaleUnits(player, 0);
    ASSERT_EQ(djPlaySoundFromTo(player, 200, 800), DJ_OK);
    ASSERT_TRUE(waitForEvent(DJ_EVENT_SOUND_FINISHED));

    const Audio out = rendered();
    const Span span = soundSpan(out, 0.05f);
    ASSERT_GE(span.first, 0);
    const std::vector<float> left = channel(out, 0, span.first + out.rate / 10, span.last - out.rate / 10);
    EXPECT_NEAR(frequency(left, out.rate), 440.0, 2.0);
    EXPECT_NEAR(span.seconds(out.rate), 0.6, 0.03) << "pitch leaves the speed alone";
}


}  // namespace
}  // namespace velmor::test

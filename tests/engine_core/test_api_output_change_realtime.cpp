// Moving a player to another output: on two virtual WAV outputs, a playing sound goes on from the
// same place on the new one, a paused one stays paused where it was, a stopped one stays stopped;
// and a sound loaded in mono comes back in mono.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dj_api.h"
#include "engine_host.h"
#include "fixtures.h"
#include "signal.h"
#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

constexpr double kSeconds = 2.0;
constexpr int64_t kFade = kRate * 5 / 1000;  // the platform's fade at a cut
constexpr int64_t kBlock = kRate / 100;      // one mixing block

class OutputChange : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string outputs = "wav:" + host_.file("a.wav").string() + ";wav:" + host_.file("b.wav").string();
        setenv("VELMOR_VIRTUAL_OUTPUTS", outputs.c_str(), 1);
        ASSERT_EQ(djInit(1), 1);
        djInitOutputs(0, 500);
        ASSERT_EQ(djCheckOutput(1), 1);
        player_ = djAddPlayer(0);
        ASSERT_GE(player_, 0);
        ASSERT_TRUE(writeAudio(host_.file("ramp.wav"), ramp(kSeconds), FileFormat::Wav16));
        djSetScaleUnits(player_, 0);
    }
    void TearDown() override { djExit(); }

    void load(int32_t (*loader)(int16_t, const char *)) {
        ASSERT_EQ(loader(player_, host_.file("ramp.wav").c_str()), DJ_OK);
    }
    void playUntil(int32_t ms) {
        ASSERT_EQ(djPlaySound(player_, 0), DJ_OK);
        ASSERT_TRUE(waitUntil([&] { return djGetCurrentPos(player_) >= ms; }));
    }
    bool outputChangedTo(int16_t output) const {
        for (const RecordedEvent &e : events_.events())
            if (e.event == DJ_EVENT_OUTPUT_CHANGED && e.number == player_ && e.data == output) return true;
        return false;
    }
    Audio render(const char *name) {
        djExit();
        return readAudio(host_.file(name));
    }

    EngineHost host_;
    EventRecorder events_;
    int16_t player_ = -1;
};

TEST_F(OutputChange, PlayingSoundGoesOnFromTheSamePlaceOnTheNewOutputToItsEnd) {
    load(djLoadSound);
    playUntil(600);
    ASSERT_EQ(djChangeOutputDevice(player_, 1), DJ_OK);
    EXPECT_TRUE(outputChangedTo(1));
    EXPECT_EQ(djGetStatus(player_), 1);
    ASSERT_TRUE(waitUntil([&] { return events_.count(DJ_EVENT_SOUND_FINISHED) == 1; }));
    const Audio a = render("a.wav"), b = render("b.wav");

    // Output a ends with a fade, b begins with one: compare the source times just outside them.
    const Span onA = soundSpan(a), onB = soundSpan(b);
    ASSERT_GE(onA.last, kFade);
    ASSERT_GE(onB.first, 0);
    const double leftA = rampTime(a.samples[static_cast<size_t>(2 * (onA.last - kFade))], kSeconds) +
                         static_cast<double>(kFade) / kRate;
    const double joinedB = rampTime(b.samples[static_cast<size_t>(2 * (onB.first + kFade))], kSeconds) -
                           static_cast<double>(kFade) / kRate;
    EXPECT_GT(leftA, 0.5);
    EXPECT_GE(joinedB, leftA - 0.001) << "the new output repeats what the old one played";
    EXPECT_LE(joinedB - leftA, static_cast<double>(kBlock) / kRate + 0.001) << "a gap in the sound";
    // b plays on to the end, without a break of more than a block.
    EXPECT_NEAR(rampTime(b.samples[static_cast<size_t>(2 * (onB.last - 1))], kSeconds), kSeconds, 0.002);
    EXPECT_NEAR(static_cast<double>(onB.last - onB.first) / kRate, kSeconds - joinedB, 0.011);
}

TEST_F(OutputChange, PausedSoundStaysPausedAtItsPlaceAndStoppedStaysStopped) {
    load(djLoadSoundForMixing);
    playUntil(400);
    ASSERT_EQ(djPauseSound(player_), DJ_OK);
    const int32_t paused = djGetCurrentPos(player_);
    ASSERT_EQ(djChangeOutputDevice(player_, 1), DJ_OK);
    EXPECT_EQ(djGetStatus(player_), 2);
    // The position read at the pause is the last poll round's: up to a round (15 ms) and the
    // pause's 5 ms fade behind the place where the sound stopped, which the move keeps.
    EXPECT_GE(djGetCurrentPos(player_), paused);
    EXPECT_LE(djGetCurrentPos(player_), paused + 25);
    ASSERT_EQ(djResumeSound(player_), DJ_OK);
    EXPECT_EQ(djGetStatus(player_), 1);

    ASSERT_EQ(djStopSound(player_), DJ_OK);
    ASSERT_EQ(djChangeOutputDevice(player_, 0), DJ_OK);
    EXPECT_EQ(djGetStatus(player_), 3);
    EXPECT_TRUE(outputChangedTo(0));
    EXPECT_EQ(djSetTempoPerc(player_, 10.0f), DJ_OK);  // still loaded for mixing
}

TEST_F(OutputChange, ArgumentsAndTheDeviceInUse) {
    load(djLoadSound);
    EXPECT_EQ(djChangeOutputDevice(player_, 0), 1);
    EXPECT_EQ(djChangeOutputDevice(player_ + 1, 1), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djChangeOutputDevice(player_, 2), DJ_ERR_DRIVER);
    EXPECT_EQ(djChangeOutputDevice(player_, -1), DJ_ERR_DRIVER);
    EXPECT_FALSE(outputChangedTo(1));
}

TEST_F(OutputChange, MonoSoundIsReloadedInMono) {
    Audio sides = sine(441.0, kSeconds, kRate, 2, 0.5);
    for (int64_t f = 0; f < sides.frames(); ++f) sides.samples[static_cast<size_t>(2 * f + 1)] = 0.0f;
    ASSERT_TRUE(writeAudio(host_.file("left.wav"), sides, FileFormat::Wav16));
    ASSERT_EQ(djLoadSoundInMono(player_, host_.file("left.wav").c_str()), DJ_OK);
    ASSERT_EQ(djChangeOutputDevice(player_, 1), DJ_OK);
    ASSERT_EQ(djPlaySound(player_, 0), DJ_OK);
    ASSERT_TRUE(waitUntil([&] { return events_.count(DJ_EVENT_SOUND_FINISHED) == 1; }));
    const Audio b = render("b.wav");
    // Mixed down, the left-only tone sounds on both sides alike.
    EXPECT_GT(rms(channel(b, 1)), 0.1);
    EXPECT_NEAR(rms(channel(b, 0)), rms(channel(b, 1)), 0.01);
}

}  // namespace
}  // namespace velmor::test

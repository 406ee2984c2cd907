// The overview of a loaded sound, as a host sees it: computed on request on a worker, announced
// by its event, reduced to any number of points; nothing for sounds that are not files.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine_host.h"

namespace velmor::test {
namespace {

using namespace std::chrono_literals;

class OverviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        player = startEngineWithPlayer();
        ASSERT_EQ(player, 0);
        // Two seconds of silence, then two of a sine at half scale.
        Audio audio = silence(2.0);
        const Audio loud = sine(220.0, 2.0, 44100, 2, 0.5);
        audio.samples.insert(audio.samples.end(), loud.samples.begin(), loud.samples.end());
        ASSERT_TRUE(writeAudio(quietThenLoud, audio, FileFormat::Wav16));
    }
    void TearDown() override { djExit(); }

    // Asks until the overview is there (the first ask starts it); its result.
    int32_t awaitOverview(int32_t points, std::vector<float> &minMax) {
        minMax.assign(static_cast<std::size_t>(2 * points), 9.0f);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        int32_t result = djGetSoundOverview(player, points, minMax.data());
        while (result == DJ_ERR_NOT_AVAILABLE && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
            result = djGetSoundOverview(player, points, minMax.data());
        }
        return result;
    }

    EngineHost host;
    EventRecorder recorder;
    int16_t player = -1;
    std::filesystem::path quietThenLoud = host.file("quiet_then_loud.wav");
};

TEST_F(OverviewTest, TheEnvelopeOfTheWholeSoundAtAnyNumberOfPoints) {
    ASSERT_EQ(djLoadSoundForMixing(player, quietThenLoud.c_str()), DJ_OK);
    std::vector<float> minMax(8);
    EXPECT_EQ(djGetSoundOverview(player, 4, minMax.data()), DJ_ERR_NOT_AVAILABLE) << "the first ask starts it";
    ASSERT_EQ(awaitOverview(4, minMax), DJ_OK);
    EXPECT_EQ(recorder.count(DJ_EVENT_OVERVIEW_READY), 1);
    EXPECT_EQ(recorder.events().back().data, DJ_OK);
    for (int p : {0, 1}) {
        EXPECT_NEAR(minMax[2 * p], 0.0f, 0.001f) << "point " << p;
        EXPECT_NEAR(minMax[2 * p + 1], 0.0f, 0.001f) << "point " << p;
    }
    for (int p : {2, 3}) {
        EXPECT_NEAR(minMax[2 * p], -0.5f, 0.01f) << "point " << p;
        EXPECT_NEAR(minMax[2 * p + 1], 0.5f, 0.01f) << "point " << p;
    }
    // More points than stretches of 10 ms: each stretch spreads over several points.
    ASSERT_EQ(awaitOverview(1000, minMax), DJ_OK);
    EXPECT_NEAR(minMax[2 * 499 + 1], 0.0f, 0.001f);
    EXPECT_NEAR(minMax[2 * 999 + 1], 0.5f, 0.01f);
    ASSERT_EQ(awaitOverview(1, minMax), DJ_OK);
    EXPECT_NEAR(minMax[0], -0.5f, 0.01f);
    EXPECT_NEAR(minMax[1], 0.5f, 0.01f);
}

TEST_F(OverviewTest, PlayingGoesOnWhileTheOverviewIsMadeAndTheSameFileKeepsIt) {
    ASSERT_EQ(djLoadSoundForMixing(player, quietThenLoud.c_str()), DJ_OK);
    ASSERT_EQ(djPlaySound(player, 0), DJ_OK);
    std::vector<float> minMax;
    ASSERT_EQ(awaitOverview(16, minMax), DJ_OK);
    EXPECT_EQ(djGetStatus(player), 1) << "the playing channel is not the one decoded";
    // Loaded again, as loop play does: the overview is there at once, without another event.
    ASSERT_EQ(djLoadSoundForMixing(player, quietThenLoud.c_str()), DJ_OK);
    EXPECT_EQ(djGetSoundOverview(player, 16, minMax.data()), DJ_OK);
    EXPECT_EQ(recorder.count(DJ_EVENT_OVERVIEW_READY), 1);
    // Another file: another overview.
    const std::filesystem::path other = host.file("loud.wav");
    ASSERT_TRUE(writeAudio(other, sine(220.0, 1.0, 44100, 2, 0.25), FileFormat::Wav16));
    ASSERT_EQ(djLoadSoundForMixing(player, other.c_str()), DJ_OK);
    ASSERT_EQ(awaitOverview(2, minMax), DJ_OK);
    EXPECT_NEAR(minMax[1], 0.25f, 0.01f);
}

TEST_F(OverviewTest, RefusalsAndSoundsWithoutAFile) {
    std::vector<float> minMax(8);
    EXPECT_EQ(djGetSoundOverview(player, 4, minMax.data()), DJ_ERR_NO_SOUND);
    EXPECT_EQ(djGetSoundOverview(static_cast<int16_t>(player + 5), 4, minMax.data()), DJ_ERR_NO_PLAYER);
    ASSERT_EQ(djLoadSoundForMixing(player, quietThenLoud.c_str()), DJ_OK);
    EXPECT_EQ(djGetSoundOverview(player, 0, minMax.data()), DJ_ERR_RANGE);
    EXPECT_EQ(djGetSoundOverview(player, 4, nullptr), DJ_ERR_RANGE);
    EXPECT_EQ(djGetSoundOverview(player, (1 << 20) + 1, minMax.data()), DJ_ERR_RANGE);
    // A sound from memory has no file to decode again.
    const std::vector<uint8_t> image = tinyModule();
    ASSERT_EQ(djLoadSoundFromMemoryForMixing(player, image.data(), static_cast<int32_t>(image.size())), DJ_OK);
    EXPECT_EQ(djGetSoundOverview(player, 4, minMax.data()), DJ_ERR_NOT_AVAILABLE);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(recorder.count(DJ_EVENT_OVERVIEW_READY), 0);
}

TEST_F(OverviewTest, ClosingOrLeavingWhileItIsMadeEndsTheWorker) {
    // A long sound keeps the worker busy while the sound is closed and the engine left.
    const std::filesystem::path longSound = host.file("long.wav");
    ASSERT_TRUE(writeAudio(longSound, sine(110.0, 120.0, 44100, 2, 0.3), FileFormat::Wav16));
    ASSERT_EQ(djLoadSoundForMixing(player, longSound.c_str()), DJ_OK);
    std::vector<float> minMax(8);
    EXPECT_EQ(djGetSoundOverview(player, 4, minMax.data()), DJ_ERR_NOT_AVAILABLE);
    ASSERT_EQ(djCloseSound(player), DJ_OK);
    EXPECT_EQ(djGetSoundOverview(player, 4, minMax.data()), DJ_ERR_NO_SOUND);
    ASSERT_EQ(djLoadSoundForMixing(player, longSound.c_str()), DJ_OK);
    EXPECT_EQ(djGetSoundOverview(player, 4, minMax.data()), DJ_ERR_NOT_AVAILABLE);
    // TearDown leaves the engine with the worker running: it must end first.
}

}  // namespace
}  // namespace velmor::test

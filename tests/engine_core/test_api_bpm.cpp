// BPM detection through the exports: click tracks at several tempos and a drum pattern give the
// BPM event, the tempo is reported at the player's current rate, a fader's range is used, and
// the refusals and the automatic detection after mixing loads.
#include <cmath>
#include <random>

#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

double bpmOf(int32_t data) {
    const auto value = static_cast<uint32_t>(data);
    return (value & 0xFFFFu) + (value >> 16) / 100.0;
}

// A drum pattern: kick on every beat, snare on 2 and 4, closed hi-hat on every eighth, each a
// short decaying burst (kick: a falling low sine; snare and hi-hat: noise), with a quiet pad.
Audio drumLoop(double bpm, double seconds, int rate = kRate) {
    Audio audio = silence(seconds, rate, 2);
    std::mt19937 noise(99);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    const auto add = [&](int64_t at, int64_t length, auto sample) {
        for (int64_t i = 0; i < length && at + i < audio.frames(); ++i) {
            const float v = sample(i);
            for (int c = 0; c < 2; ++c) audio.samples[static_cast<size_t>((at + i) * 2 + c)] += v;
        }
    };
    const double eighth = 30.0 / bpm * rate;
    for (int64_t step = 0; step * eighth < static_cast<double>(audio.frames()); ++step) {
        const auto at = static_cast<int64_t>(std::llround(step * eighth));
        add(at, rate / 40, [&](int64_t i) { return 0.15f * dist(noise) * std::exp(-12.0f * i / (rate / 40.0f)); });
        if (step % 2 == 0) {
            add(at, rate / 8, [&](int64_t i) {
                const double t = static_cast<double>(i) / rate;
                return static_cast<float>(0.6 * std::sin(2.0 * M_PI * (60.0 * t + 200.0 * t * (1.0 - t * 4.0))) *
                                          std::exp(-25.0 * t));
            });
        }
        if (step % 4 == 2) add(at, rate / 10, [&](int64_t i) { return 0.35f * dist(noise) * std::exp(-30.0f * i / rate * 1.0f); });
    }
    for (int64_t f = 0; f < audio.frames(); ++f) {
        const float pad = 0.05f * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * static_cast<double>(f) / rate));
        for (int c = 0; c < 2; ++c) audio.samples[static_cast<size_t>(f * 2 + c)] += pad;
    }
    return audio;
}

class Bpm : public PlaybackTest {
protected:
    // The data of the player's next BPM event after `count` of them.
    std::optional<int32_t> nextBpm(int count = 1) {
        if (!waitForEvent(DJ_EVENT_BPM, count, std::chrono::seconds(60))) return std::nullopt;
        int seen = 0;
        for (const RecordedEvent &e : events.events()) {
            if (e.event == DJ_EVENT_BPM && ++seen == count) return e.data;
        }
        return std::nullopt;
    }
};

TEST_F(Bpm, ClickTracksAndADrumPatternGiveTheirTempo) {
    struct Case {
        const char *name;
        Audio sound;
        double bpm;
    };
    const Case cases[] = {{"c60.wav", clicks(60.0, 45.0), 60.0},     {"c90.wav", clicks(90.0, 30.0), 90.0},
                          {"c120.wav", clicks(120.0, 30.0), 120.0},  {"c128.wav", clicks(128.5, 30.0), 128.5},
                          {"c174.wav", clicks(174.0, 30.0), 174.0},  {"drums.wav", drumLoop(100.0, 30.0), 100.0}};
    int count = 0;
    for (const Case &c : cases) {
        const std::string path = writeSound(c.name, c.sound);
        ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK) << c.name;
        ASSERT_EQ(djAnalyseSoundBPM(player), DJ_OK) << c.name;
        const auto data = nextBpm(++count);
        ASSERT_TRUE(data) << c.name;
        EXPECT_NEAR(bpmOf(*data), c.bpm, 0.5) << c.name;
        EXPECT_EQ(events.events().back().number, player);
    }
}

TEST_F(Bpm, ReportedAtTheCurrentRate) {
    const std::string path = writeSound("c120.wav", clicks(120.0, 30.0));
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djSetTempoPerc(player, 10.0f), DJ_OK);
    ASSERT_EQ(djAnalyseSoundBPM(player), DJ_OK);
    const auto data = nextBpm();
    ASSERT_TRUE(data);
    EXPECT_NEAR(bpmOf(*data), 132.0, 0.6);
}

TEST_F(Bpm, TheFadersRangeBoundsTheDetection) {
    const int16_t other = djAddPlayer(0);
    ASSERT_GE(other, 0);
    ASSERT_EQ(djAddFader(0, 0), 0);
    ASSERT_EQ(djFaderInit(0, 0, player, other), DJ_OK);
    FaderConfig *config = djGetFaderConfig(0);
    ASSERT_NE(config, nullptr);
    config->bpmMin = 60.0f;
    config->bpmMax = 100.0f;
    const std::string path = writeSound("c174.wav", clicks(174.0, 30.0));
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djAnalyseSoundBPM(player), DJ_OK);
    const auto data = nextBpm();
    ASSERT_TRUE(data);
    EXPECT_NEAR(bpmOf(*data), 87.0, 0.5) << "half the tempo: the range's only multiple";
}

TEST_F(Bpm, RefusalsAndOneDetectionAtATime) {
    const std::string path = writeSound("c120.wav", clicks(120.0, 30.0));
    EXPECT_EQ(djAnalyseSoundBPM(77), DJ_ERR_NO_PLAYER);
    EXPECT_EQ(djAnalyseSoundBPM(player), DJ_ERR_NOT_MIXING) << "no sound";
    ASSERT_EQ(djLoadSound(player, path.c_str()), DJ_OK);
    EXPECT_EQ(djAnalyseSoundBPM(player), DJ_ERR_NOT_MIXING) << "a plain sound";
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djAnalyseSoundBPM(player), DJ_OK);
    // The worker decodes and analyses 19 s of sound: it is still at it.
    EXPECT_EQ(djAnalyseSoundBPM(player), DJ_ERR_OTHER);
    ASSERT_TRUE(nextBpm());
    EXPECT_TRUE(waitUntil([&] { return djAnalyseSoundBPM(player) == DJ_OK; }, std::chrono::seconds(10)))
        << "a new detection once the first has ended";
    ASSERT_TRUE(nextBpm(2));
}

TEST_F(Bpm, AutomaticDetectionFollowsMixingLoadsOnlyWhileOn) {
    const std::string path = writeSound("c90.wav", clicks(90.0, 30.0));
    EXPECT_EQ(djSetAutomaticBPM(1), 1);
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    const auto automatic = nextBpm();
    ASSERT_TRUE(automatic);
    EXPECT_NEAR(bpmOf(*automatic), 90.0, 0.5);

    EXPECT_EQ(djSetAutomaticBPM(0), 0);
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djSetTempoPerc(player, 5.0f), DJ_OK);
    // Had the load or the tempo change started a detection, this one would be refused.
    ASSERT_EQ(djAnalyseSoundBPM(player), DJ_OK);
    ASSERT_TRUE(nextBpm(2));
    EXPECT_EQ(events.count(DJ_EVENT_BPM), 2);
}

TEST_F(Bpm, SilenceAndAVanishedSource) {
    const std::string quiet = writeSound("silence.wav", silence(30.0));
    ASSERT_EQ(djLoadSoundForMixing(player, quiet.c_str()), DJ_OK);
    ASSERT_EQ(djAnalyseSoundBPM(player), DJ_OK);
    const auto data = nextBpm();
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, 0) << "no tempo found";

    // The file is gone: the worker cannot open its own stream and ends without an event.
    const std::string gone = writeSound("gone.wav", clicks(120.0, 30.0));
    ASSERT_EQ(djLoadSoundForMixing(player, gone.c_str()), DJ_OK);
    std::filesystem::remove(gone);
    ASSERT_EQ(djAnalyseSoundBPM(player), DJ_OK);
    EXPECT_TRUE(waitUntil([&] { return djAnalyseSoundBPM(player) == DJ_OK; }, std::chrono::seconds(10)));
    djExit();  // ends the second worker
    EXPECT_EQ(events.count(DJ_EVENT_BPM), 1);
}

TEST_F(Bpm, ExitDuringADetectionEndsCleanly) {
    const std::string path = writeSound("c120.wav", clicks(120.0, 45.0));
    ASSERT_EQ(djLoadSoundForMixing(player, path.c_str()), DJ_OK);
    ASSERT_EQ(djAnalyseSoundBPM(player), DJ_OK);
    djExit();
    ASSERT_EQ(djInit(1), 1) << "the engine starts again after it";
}

}  // namespace
}  // namespace velmor::test

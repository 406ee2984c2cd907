// Cross-fades heard on two virtual WAV outputs, one per player: the outgoing player falls to
// silence and the incoming one rises over the configured times, the events of both in their
// order, the volume reports during a slide, the brake, a play-list fader mixing item after item
// without a gap, and fades raced by callers and shut down in the middle.
#include <algorithm>
#include <atomic>
#include <thread>

#include "test_playback_fixture.h"

namespace velmor::test {
namespace {

using namespace std::chrono_literals;

// Level of each 10 ms of a rendering's left channel.
std::vector<double> envelope(const Audio &audio) {
    const std::vector<float> left = channel(audio, 0);
    const auto window = static_cast<size_t>(audio.rate / 100);
    std::vector<double> levels;
    for (size_t at = 0; at + window <= left.size(); at += window)
        levels.push_back(rms(std::vector<float>(left.begin() + static_cast<long>(at), left.begin() + static_cast<long>(at + window))));
    return levels;
}

// Seconds between the first window at or past `from` whose level crosses `a` × full and the
// first one after it that crosses `b` × full (falling when a > b, rising otherwise).
double crossing(const std::vector<double> &levels, double full, double a, double b) {
    const auto crosses = [&](size_t i, double share) {
        return a > b ? levels[i] < share * full : levels[i] > share * full;
    };
    size_t first = 0;
    if (a > b) {  // a fall: from the end of the loud part
        const auto loud = std::find_if(levels.begin(), levels.end(), [&](double v) { return v > a * full; });
        first = static_cast<size_t>(loud - levels.begin());
    }
    while (first < levels.size() && !crosses(first, a)) ++first;
    size_t second = first;
    while (second < levels.size() && !crosses(second, b)) ++second;
    if (second >= levels.size()) return -1.0;
    return static_cast<double>(second - first) / 100.0;
}

class Fades : public ::testing::Test {
protected:
    Fades() {
        const std::string outputs = "wav:" + host.file("a.wav").string() + ";wav:" + host.file("b.wav").string();
        setenv("VELMOR_VIRTUAL_OUTPUTS", outputs.c_str(), 1);
    }
    void SetUp() override {
        ASSERT_EQ(djInit(1), 1);
        djInitOutputs(0, 500);
        a = djAddPlayer(0);
        b = djAddPlayer(1);
        ASSERT_EQ(a, 0);
        ASSERT_EQ(b, 1);
        ASSERT_EQ(djAddFader(0, 0), 0);
        config = djGetFaderConfig(0);
        ASSERT_NE(config, nullptr);
        config->fadeInDelay = 0;
        config->fadeOutDelay = 0;
        config->fadeInLength = 300;
        config->fadeOutLength = 300;
        config->cuePosition = 0;
    }
    void TearDown() override { djExit(); }

    std::string sound(const std::string &name, const Audio &audio) {
        const auto path = host.file(name);
        EXPECT_TRUE(writeAudio(path, audio, FileFormat::Wav16));
        return path.string();
    }

    // The fade events of one player, in order (volume reports left out).
    std::vector<int32_t> fadeEvents(int16_t number) const {
        std::vector<int32_t> codes;
        for (const RecordedEvent &e : events.events()) {
            const bool fade = e.event == DJ_EVENT_SOUND_FINISHED || e.event == DJ_EVENT_PLAYING ||
                              (e.event >= DJ_EVENT_MIX_STARTED && e.event <= DJ_EVENT_FADE_OUT_FINISHED);
            if (e.number == number && fade) codes.push_back(e.event);
        }
        return codes;
    }
    std::vector<int32_t> volumes(int16_t number) const {
        std::vector<int32_t> values;
        for (const RecordedEvent &e : events.events())
            if (e.number == number && e.event == DJ_EVENT_VOLUME) values.push_back(e.data);
        return values;
    }
    bool waitFor(int16_t number, int32_t event, int count = 1, std::chrono::milliseconds timeout = 10s) {
        return waitUntil(
            [&] {
                int n = 0;
                for (const RecordedEvent &e : events.events()) n += e.number == number && e.event == event;
                return n >= count;
            },
            timeout);
    }

    // The outgoing player's events of a whole mix.
    void expectOutgoingEvents() const {
        EXPECT_EQ(fadeEvents(a), (std::vector<int32_t>{DJ_EVENT_MIX_STARTED, DJ_EVENT_FADE_OUT_STARTED,
                                                       DJ_EVENT_FADE_OUT_FINISHED, DJ_EVENT_SOUND_FINISHED}));
    }

    // Plays a tone on A and starts a mix to B, which holds another tone.
    void crossFadeTones() {
        ASSERT_EQ(djLoadSoundForMixing(a, sound("a440.wav", sine(440.0, 20.0)).c_str()), DJ_OK);
        ASSERT_EQ(djLoadSoundForMixing(b, sound("b660.wav", sine(660.0, 20.0)).c_str()), DJ_OK);
        ASSERT_EQ(djFaderInit(0, 0, a, b), DJ_OK);
        ASSERT_EQ(djPlaySound(a, 0), DJ_OK);
        std::this_thread::sleep_for(500ms);  // some steady sound before the fade
        events.clear();
        ASSERT_EQ(djStartManualFading(0), DJ_OK);
        EXPECT_EQ(fadeEvents(a), std::vector<int32_t>{DJ_EVENT_MIX_STARTED}) << "before the call returns";
    }

    EngineHost host;
    EventRecorder events;
    int16_t a = -1, b = -1;
    FaderConfig *config = nullptr;
};

TEST_F(Fades, CrossFadeOverThreeHundredMilliseconds) {
    crossFadeTones();
    ASSERT_TRUE(waitFor(a, DJ_EVENT_SOUND_FINISHED));
    ASSERT_TRUE(waitFor(b, DJ_EVENT_FADE_IN_FINISHED));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(fadeEvents(b), (std::vector<int32_t>{DJ_EVENT_FADE_IN_STARTED, DJ_EVENT_PLAYING, DJ_EVENT_FADE_IN_FINISHED}));
    expectOutgoingEvents();
    EXPECT_EQ(djGetStatus(a), DJ_STATUS_STOPPED);
    EXPECT_EQ(djGetStatus(b), DJ_STATUS_PLAYING);
    djExit();

    const Audio outA = readAudio(host.file("a.wav")), outB = readAudio(host.file("b.wav"));
    const std::vector<double> levelsA = envelope(outA), levelsB = envelope(outB);
    const double full = 0.5 / std::sqrt(2.0);  // the level of the tones
    // A linear slide takes 80 % of its time from 90 % to 10 % of the level.
    EXPECT_NEAR(crossing(levelsA, full, 0.9, 0.1), 0.24, 0.05);
    EXPECT_NEAR(crossing(levelsB, full, 0.1, 0.9), 0.24, 0.05);
    EXPECT_LT(levelsA.back(), 0.01 * full) << "the outgoing player ends silent";
    EXPECT_NEAR(frequency(channel(outB, 0, outB.frames() - outB.rate / 2, outB.frames() - outB.rate / 4), outB.rate),
                660.0, 2.0);
}

TEST_F(Fades, APausedIncomingPlayerFadesInWhereItStands) {
    // The sweep's frequency names the source time: 200 Hz + 500 Hz per second.
    ASSERT_EQ(djLoadSoundForMixing(a, sound("a440.wav", sine(440.0, 20.0)).c_str()), DJ_OK);
    ASSERT_EQ(djLoadSoundForMixing(b, sound("sweep.wav", sweep(200.0, 2200.0, 4.0)).c_str()), DJ_OK);
    ASSERT_EQ(djFaderInit(0, 0, a, b), DJ_OK);
    ASSERT_EQ(djSetScaleUnits(b, 0), 1);
    ASSERT_EQ(djPlaySound(b, 0), DJ_OK);
    ASSERT_TRUE(waitUntil([&] { return djGetCurrentPos(b) >= 1500; }));
    ASSERT_EQ(djPauseSound(b), DJ_OK);
    std::this_thread::sleep_for(300ms);
    const double pausedAt = djGetCurrentPos(b) / 1000.0;
    ASSERT_EQ(djPlaySound(a, 0), DJ_OK);
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(djStartManualFading(0), DJ_OK);  // A plays, B is paused: B comes in
    ASSERT_TRUE(waitFor(b, DJ_EVENT_FADE_IN_FINISHED));
    std::this_thread::sleep_for(300ms);
    djExit();

    const Audio out = readAudio(host.file("b.wav"));
    const std::vector<float> left = channel(out, 0);
    // The pause is the longest silence; the fade-in starts after it.
    int64_t resumed = -1, quiet = 0, longest = 0;
    for (int64_t f = firstAbove(left, 0.01f); f >= 0 && f < out.frames(); ++f) {
        quiet = std::fabs(left[static_cast<size_t>(f)]) < 0.001f ? quiet + 1 : 0;
        if (quiet > longest) longest = quiet;
        if (quiet == 0 && longest > out.rate / 5 && resumed < 0) resumed = f;
    }
    ASSERT_GE(resumed, 0);
    const int64_t at = resumed + out.rate * 35 / 100;  // the fade-in is over
    const double hz = frequency(channel(out, 0, at, at + out.rate / 25), out.rate);
    EXPECT_NEAR((hz - 200.0) / 500.0, pausedAt + 0.37, 0.1) << "not at the cue position (0 s)";
}

TEST_F(Fades, VolumeReportsFollowASlide) {
    config->fadeInLength = 1200;
    config->fadeOutLength = 1200;
    crossFadeTones();
    ASSERT_TRUE(waitFor(a, DJ_EVENT_SOUND_FINISHED));
    ASSERT_TRUE(waitFor(b, DJ_EVENT_FADE_IN_FINISHED));
    const std::vector<int32_t> in = volumes(b), out = volumes(a);
    // Every 5 ms from 300 ms on: far more than this even on a busy machine.
    EXPECT_GE(in.size(), 10u);
    EXPECT_GE(out.size(), 10u);
    EXPECT_TRUE(std::is_sorted(in.begin(), in.end())) << "rising";
    EXPECT_TRUE(std::is_sorted(out.rbegin(), out.rend())) << "falling";
    EXPECT_GT(in.front(), 0);
    EXPECT_LT(in.back(), 1000);
}

TEST_F(Fades, WithoutFadesThePlayersJumpAndTheEventsFollowAtOnce) {
    config->fadeInEnabled = 0;
    config->fadeOutEnabled = 0;
    crossFadeTones();
    ASSERT_TRUE(waitFor(a, DJ_EVENT_SOUND_FINISHED));
    ASSERT_TRUE(waitFor(b, DJ_EVENT_PLAYING));
    EXPECT_EQ(fadeEvents(b), (std::vector<int32_t>{DJ_EVENT_FADE_IN_STARTED, DJ_EVENT_FADE_IN_FINISHED, DJ_EVENT_PLAYING}));
    expectOutgoingEvents();
    EXPECT_TRUE(volumes(a).empty());
}

TEST_F(Fades, TheBrakeSlowsTheToneToAStandstill) {
    config->fadeOutType = 1;
    config->fadeOutLength = 1000;
    crossFadeTones();
    ASSERT_TRUE(waitFor(a, DJ_EVENT_SOUND_FINISHED));
    djExit();

    const Audio out = readAudio(host.file("a.wav"));
    const std::vector<float> left = channel(out, 0);
    const int64_t window = out.rate / 25;  // 40 ms
    int64_t slowing = -1;
    for (int64_t at = firstAbove(left, 0.05f); at >= 0 && at + window < out.frames(); at += window) {
        if (frequency(channel(out, 0, at, at + window), out.rate) < 420.0) {
            slowing = at;
            break;
        }
    }
    ASSERT_GE(slowing, 0) << "the tone never slowed";
    const double seconds = static_cast<double>(lastAbove(left, 0.01f) - slowing) / out.rate;
    EXPECT_GT(seconds, 0.7);
    EXPECT_LT(seconds, 1.25);
    // Half-way the rate has fallen by about half.
    const int64_t middle = slowing + out.rate * 45 / 100;
    const double hz = frequency(channel(out, 0, middle, middle + window), out.rate);
    EXPECT_GT(hz, 130.0);
    EXPECT_LT(hz, 300.0);
}

TEST_F(Fades, APlayListFaderMixesItemAfterItemWithoutAGap) {
    const std::string first = sound("first.wav", sine(440.0, 3.0));
    const std::string second = sound("second.wav", sine(660.0, 3.0));
    ASSERT_EQ(djPlayListAddItem(a, first.c_str(), 100), DJ_OK);
    ASSERT_EQ(djPlayListAddItem(b, second.c_str(), 100), DJ_OK);
    config->mixTime = 1500;
    ASSERT_EQ(djFaderInit(0, 1, a, b), DJ_OK);
    events.clear();
    ASSERT_EQ(djStartManualFading(0), DJ_OK);
    EXPECT_EQ(fadeEvents(b), std::vector<int32_t>{DJ_EVENT_MIX_STARTED});
    // A's first item, then B's at A's mix point, then A's again at B's.
    ASSERT_TRUE(waitFor(a, DJ_EVENT_FADE_IN_FINISHED, 2, 20s));
    ASSERT_TRUE(waitFor(b, DJ_EVENT_SOUND_FINISHED));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(fadeEvents(b), (std::vector<int32_t>{DJ_EVENT_MIX_STARTED, DJ_EVENT_FADE_IN_STARTED, DJ_EVENT_PLAYING,
                                                   DJ_EVENT_FADE_IN_FINISHED, DJ_EVENT_MIX_STARTED,
                                                   DJ_EVENT_FADE_OUT_STARTED, DJ_EVENT_FADE_OUT_FINISHED,
                                                   DJ_EVENT_SOUND_FINISHED}));
    djExit();

    const Audio outA = readAudio(host.file("a.wav")), outB = readAudio(host.file("b.wav"));
    const std::vector<double> levelsA = envelope(outA), levelsB = envelope(outB);
    const double full = 0.5 / std::sqrt(2.0);
    const auto start = static_cast<size_t>(std::find_if(levelsA.begin(), levelsA.end(), [&](double v) {
                                               return v > 0.5 * full;
                                           }) - levelsA.begin());
    ASSERT_LT(start + 320, std::min(levelsA.size(), levelsB.size()));
    // From the end of the first fade-in through two mixes (1.5 s apart), the two outputs
    // together never fall silent.
    for (size_t i = start; i < start + 320; ++i) {
        EXPECT_GT(std::hypot(levelsA[i], levelsB[i]), 0.2 * full) << "gap at " << (i - start) * 10 << " ms";
    }
}

TEST_F(Fades, FadesRacedByCallersAndAnExitInTheMiddleEndCleanly) {
    config->fadeInLength = 40;
    config->fadeOutLength = 40;
    const std::string path = sound("tone.wav", sine(440.0, 20.0));
    ASSERT_EQ(djLoadSoundForMixing(a, path.c_str()), DJ_OK);
    ASSERT_EQ(djLoadSoundForMixing(b, path.c_str()), DJ_OK);
    ASSERT_EQ(djFaderInit(0, 0, a, b), DJ_OK);
    std::atomic<bool> stop{false};
    std::thread fader([&] {
        while (!stop) {
            djStartManualFading(0);
            std::this_thread::sleep_for(3ms);
        }
    });
    std::thread closer([&] {
        for (int round = 0; !stop; ++round) {
            const int16_t which = round % 2 == 0 ? a : b;
            djCloseSound(which);
            djLoadSoundForMixing(which, path.c_str());
            if (round % 3 == 0) djGetFaderConfig(0)->fadeOutType = static_cast<int16_t>(round % 2);
            std::this_thread::sleep_for(7ms);
        }
    });
    std::this_thread::sleep_for(2s);
    stop = true;
    fader.join();
    closer.join();
    EXPECT_GT(events.count(DJ_EVENT_FADE_IN_STARTED), 0);

    // A slow fade and a brake under way when the engine shuts down.
    djStopSound(a);
    djStopSound(b);
    ASSERT_EQ(djLoadSoundForMixing(a, path.c_str()), DJ_OK);
    ASSERT_EQ(djLoadSoundForMixing(b, path.c_str()), DJ_OK);
    config->fadeInLength = 5000;
    config->fadeOutLength = 5000;
    config->fadeOutType = 1;
    ASSERT_EQ(djPlaySound(a, 0), DJ_OK);
    ASSERT_EQ(djStartManualFading(0), DJ_OK);
    ASSERT_TRUE(waitFor(a, DJ_EVENT_FADE_OUT_STARTED));
    std::this_thread::sleep_for(400ms);
    djExit();
    ASSERT_EQ(djInit(1), 1) << "the engine starts again after it";
}

}  // namespace
}  // namespace velmor::test

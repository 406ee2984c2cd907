// Tempo streams through the exported functions, over real decoding channels of the core:
// pulled offline as decoding channels, and played in real time through a virtual WAV output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "busy_cores.h"
#include "fx_session.h"
#include "signal.h"
#include "velmor/platform.h"
#include "velmor/source.h"

namespace velmor::platform::fx::test {
namespace {

using velmor::test::Audio;

constexpr int kRate = 44100;
constexpr uint64_t kBytesPerSecond = kRate * 2 * 2;  // 16-bit stereo positions

// Pulls one block from a decoding channel; the frames read.
int64_t pullSome(VpHandle channel, std::vector<float> &block) {
    return std::max<int64_t>(0, readDecodingChannel(channel, block.data(), static_cast<int64_t>(block.size() / 2)));
}

TEST(TempoStreamTest, DecodingTempoStreamStretchesAndReportsSourcePositions) {
    const VpHandle source = decodingStream(velmor::test::sine(440.0, 2.0), "tone.wav");
    ASSERT_NE(source, 0u);
    const VpHandle tempo = BASS_FX_TempoCreate(source, static_cast<uint32_t>(VP_STREAM_DECODE) | VP_FX_FREESOURCE);
    ASSERT_NE(tempo, 0u);
    EXPECT_EQ(BASS_FX_TempoGetSource(tempo), source);
    VpChannelInfo info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(tempo, &info));
    EXPECT_EQ(info.ctype, static_cast<uint32_t>(VP_CTYPE_STREAM_TEMPO));
    EXPECT_EQ(info.freq, static_cast<uint32_t>(kRate));
    EXPECT_EQ(BASS_StreamGetLength(tempo), 2 * kBytesPerSecond);

    ASSERT_TRUE(BASS_FX_TempoSet(tempo, -40.0f, -1.0f, 3.0f));
    EXPECT_NEAR(BASS_FX_TempoGetRateRatio(tempo), 0.6f, 1e-6);
    const Audio out = pullAll(tempo);
    EXPECT_NEAR(out.seconds(), 2.0 / 0.6, 2.0 / 0.6 * 0.01);
    const auto middle = velmor::test::channel(out, 0, out.frames() / 4, out.frames() * 3 / 4);
    EXPECT_NEAR(velmor::test::frequency(middle, kRate), 440.0 * std::pow(2.0, 3.0 / 12.0), 440.0 * 0.005);
    EXPECT_EQ(BASS_ChannelGetPosition(tempo), 2 * kBytesPerSecond);

    // A seek moves the source and restarts the stretcher there.
    ASSERT_TRUE(BASS_ChannelSetPosition(tempo, kBytesPerSecond));
    EXPECT_EQ(BASS_ChannelGetPosition(tempo), kBytesPerSecond);
    EXPECT_NEAR(pullAll(tempo).seconds(), 1.0 / 0.6, 0.02);
    EXPECT_EQ(BASS_ChannelGetPosition(tempo), 2 * kBytesPerSecond);
    EXPECT_FALSE(BASS_ChannelSetPosition(tempo, 3 * kBytesPerSecond));

    ASSERT_TRUE(BASS_StreamFree(tempo));
    EXPECT_FALSE(BASS_ChannelGetInfo(source, &info)) << "the source goes with the tempo stream";
}

TEST(TempoStreamTest, ModuleSourceTakesModulePositions) {
    const std::vector<uint8_t> module = velmor::test::tinyModule();
    const VpHandle source = BASS_MusicLoad(1, module.data(), 0, static_cast<uint32_t>(module.size()),
                                           VP_STREAM_DECODE | VP_MUSIC_STOPBACK | VP_MUSIC_POSRESET | VP_MUSIC_CALCLEN, 0);
    ASSERT_NE(source, 0u);
    const VpHandle tempo = BASS_FX_TempoCreate(source, static_cast<uint32_t>(VP_STREAM_DECODE) | VP_FX_FREESOURCE);
    ASSERT_NE(tempo, 0u);
    EXPECT_EQ(BASS_MusicGetLength(tempo, 1), BASS_MusicGetLength(source, 1));
    // Module form: high 16 bits all ones, low 16 bits seconds.
    ASSERT_TRUE(BASS_ChannelSetPosition(tempo, 0xFFFF0000u | 1u));
    EXPECT_EQ(BASS_ChannelGetPosition(tempo), kBytesPerSecond);
    std::vector<float> block(4096 * 2);
    EXPECT_GT(velmor::test::peak(std::vector<float>(block.begin(), block.begin() + 2 * pullSome(tempo, block))), 0.01);
    EXPECT_TRUE(BASS_StreamFree(tempo));
}

TEST(TempoStreamTest, SourceStaysWithoutTheFreeFlag) {
    const VpHandle source = decodingStream(velmor::test::sine(440.0, 0.5), "kept.wav");
    const VpHandle tempo = BASS_FX_TempoCreate(source, VP_STREAM_DECODE);
    ASSERT_NE(tempo, 0u);
    ASSERT_TRUE(BASS_StreamFree(tempo));
    VpChannelInfo info{};
    EXPECT_TRUE(BASS_ChannelGetInfo(source, &info));
    EXPECT_TRUE(BASS_StreamFree(source));
}

// Seconds of `mono` in 10 ms blocks that hold sound.
double secondsWithSound(const std::vector<float> &mono) {
    const size_t block = kRate / 100;
    int blocks = 0;
    for (size_t at = 0; at + block <= mono.size(); at += block)
        if (velmor::test::peak(std::vector<float>(mono.begin() + at, mono.begin() + at + block)) > 0.05) ++blocks;
    return blocks / 100.0;
}

// The median frequency of the 100 ms windows that hold sound throughout.
double typicalFrequency(const std::vector<float> &mono) {
    const size_t window = kRate / 10;
    std::vector<double> found;
    for (size_t at = 0; at + window <= mono.size(); at += window) {
        const std::vector<float> part(mono.begin() + at, mono.begin() + at + window);
        bool whole = true;
        for (size_t b = 0; b + 441 <= part.size() && whole; b += 441)
            whole = velmor::test::peak(std::vector<float>(part.begin() + b, part.begin() + b + 441)) > 0.05;
        if (whole) found.push_back(velmor::test::frequency(part, kRate));
    }
    if (found.empty()) return 0.0;
    std::nth_element(found.begin(), found.begin() + found.size() / 2, found.end());
    return found[found.size() / 2];
}

// Plays `tempo` on the WAV output to its end and returns what was heard, and the position
// the stream reported at its end.
Audio playToEnd(WavSession &session, VpHandle tempo, uint64_t *endPosition) {
    EXPECT_TRUE(BASS_ChannelPlay(tempo, 0));
    EXPECT_TRUE(velmor::test::waitUntil([&] { return BASS_ChannelIsActive(tempo) == VP_ACTIVE_STOPPED; },
                                        std::chrono::seconds(20)));
    *endPosition = BASS_ChannelGetPosition(tempo);
    return session.finish();
}

TEST(TempoStreamTest, PlayedAtSlowerTempoAndHigherPitch) {
    WavSession session;
    ASSERT_TRUE(session.ok());
    const VpHandle source = decodingStream(velmor::test::sine(440.0, 1.0), "played.wav");
    const VpHandle tempo = BASS_FX_TempoCreate(source, VP_FX_FREESOURCE);
    ASSERT_NE(tempo, 0u);
    ASSERT_TRUE(BASS_FX_TempoSet(tempo, -40.0f, -1.0f, 12.0f));
    const uint64_t length = BASS_StreamGetLength(source);

    uint64_t endPosition = 0;
    const Audio heard = playToEnd(session, tempo, &endPosition);
    

    // A real-time device on a busy machine may miss a block now and then: the sound is
    // measured where it plays, the gaps left out.
    const auto left = velmor::test::channel(heard, 0);
    EXPECT_NEAR(secondsWithSound(left), 1.0 / 0.6, 1.0 / 0.6 * 0.03);
    EXPECT_NEAR(typicalFrequency(left), 880.0, 880.0 * 0.005);
    EXPECT_EQ(endPosition, length);
}

TEST(TempoStreamTest, NormalSpeedIsTheSourceBitForBit) {
    const Audio noise = velmor::test::whiteNoise(1.5);
    const VpHandle plain = decodingStream(noise, "plain.wav");
    const VpHandle tempo = BASS_FX_TempoCreate(decodingStream(noise, "through.wav"), uint32_t{VP_STREAM_DECODE} | uint32_t{VP_FX_FREESOURCE});
    ASSERT_NE(tempo, 0u);
    // Set away and back: normal speed is the values, not an untouched stream.
    ASSERT_TRUE(BASS_FX_TempoSet(tempo, 25.0f, kRate * 0.9f, -2.0f));
    ASSERT_TRUE(BASS_FX_TempoSet(tempo, 0.0f, static_cast<float>(kRate), 0.0f));
    const Audio through = pullAll(tempo);
    EXPECT_EQ(through.samples, pullAll(plain).samples);
    BASS_StreamFree(tempo);
    BASS_StreamFree(plain);
}

TEST(TempoStreamTest, StretchQualityIsAnAttributeOfTempoStreams) {
    const VpHandle plain = decodingStream(velmor::test::sine(440.0, 0.5), "plain-quality.wav");
    const VpHandle tempo = BASS_FX_TempoCreate(decodingStream(velmor::test::sine(440.0, 2.0), "quality.wav"),
                                               uint32_t{VP_STREAM_DECODE} | uint32_t{VP_FX_FREESOURCE});
    ASSERT_NE(tempo, 0u);
    float value = -1.0f;
    ASSERT_TRUE(BASS_ChannelGetAttribute(tempo, VP_ATTRIB_TEMPO_QUALITY, &value));
    EXPECT_EQ(value, 0.0f);
    ASSERT_TRUE(BASS_ChannelSetAttribute(tempo, VP_ATTRIB_TEMPO_QUALITY, 1.0f));
    ASSERT_TRUE(BASS_ChannelGetAttribute(tempo, VP_ATTRIB_TEMPO_QUALITY, &value));
    EXPECT_EQ(value, 1.0f);

    struct Refused {
        VpHandle handle;
        uint32_t attrib;
        float value;
        float *out;
        uint32_t error;
    };
    for (const Refused r : {Refused{tempo, VP_ATTRIB_TEMPO_QUALITY, 2.0f, &value, VP_ERROR_ILLPARAM},
                            Refused{tempo, VP_ATTRIB_TEMPO_QUALITY, 0.5f, &value, VP_ERROR_ILLPARAM},
                            Refused{tempo, VP_ATTRIB_TEMPO_QUALITY + 1, 0.0f, &value, VP_ERROR_ILLTYPE},
                            Refused{plain, VP_ATTRIB_TEMPO_QUALITY, 0.0f, &value, VP_ERROR_ILLTYPE},
                            Refused{tempo + 1000, VP_ATTRIB_TEMPO_QUALITY, 0.0f, &value, VP_ERROR_HANDLE}}) {
        SCOPED_TRACE(testing::Message() << r.handle << " " << r.attrib << " " << r.value);
        EXPECT_FALSE(BASS_ChannelSetAttribute(r.handle, r.attrib, r.value));
        EXPECT_EQ(BASS_ErrorGetCode(), r.error);
        if (r.error != VP_ERROR_ILLPARAM) {
            EXPECT_FALSE(BASS_ChannelGetAttribute(r.handle, r.attrib, r.out));
            EXPECT_EQ(BASS_ErrorGetCode(), r.error);
        }
    }
    EXPECT_FALSE(BASS_ChannelGetAttribute(tempo, VP_ATTRIB_TEMPO_QUALITY, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));

    // The high-quality stream stretches as the standard one does.
    ASSERT_TRUE(BASS_FX_TempoSet(tempo, -40.0f, -1.0f, 3.0f));
    const Audio out = pullAll(tempo);
    EXPECT_NEAR(out.seconds(), 2.0 / 0.6, 0.02);
    const auto middle = velmor::test::channel(out, 0, out.frames() / 4, out.frames() * 3 / 4);
    EXPECT_NEAR(velmor::test::frequency(middle, kRate), 440.0 * std::pow(2.0, 3.0 / 12.0), 440.0 * 0.002);
    BASS_StreamFree(tempo);
    BASS_StreamFree(plain);
}

TEST(TempoStreamTest, SettingsMadeBeforePlayAreHeardFromTheFirstFrame) {
    velmor::test::BusyCores load;
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        WavSession session;
        ASSERT_TRUE(session.ok());
        const VpHandle source = decodingStream(velmor::test::sine(440.0, 0.3), "early.wav");
        const VpHandle tempo = BASS_FX_TempoCreate(source, VP_FX_FREESOURCE);
        ASSERT_NE(tempo, 0u);
        // The stream has decoded ahead at normal speed by now; that sound must not be heard.
        ASSERT_TRUE(velmor::test::waitUntil([&] { return BASS_ChannelGetPosition(source) > 0; }));
        ASSERT_TRUE(BASS_FX_TempoSet(tempo, -40.0f, -1.0f, 12.0f));
        uint64_t endPosition = 0;
        const auto left = velmor::test::channel(playToEnd(session, tempo, &endPosition), 0);

        const int64_t start = velmor::test::firstAbove(left, 0.05f);
        ASSERT_GE(start, 0);
        const std::vector<float> first(left.begin() + start, left.begin() + std::min<int64_t>(start + kRate / 50, left.size()));
        EXPECT_NEAR(velmor::test::frequency(first, kRate), 880.0, 880.0 * 0.01);
        EXPECT_NEAR(secondsWithSound(left), 0.3 / 0.6, 0.03);
    }
}

// How long after a change, made while playing, the output shows it.
struct LiveChange {
    const char *name;
    uint32_t quality;
    std::function<bool(VpHandle)> apply;
    std::function<bool(const std::vector<float> &window)> shows;
    int64_t allowedMs;  // a device period, the cross-fade, the 20 ms window and the stretcher's latency
};

TEST(TempoStreamTest, ChangesWhilePlayingAreHeardWithinAPeriodAndTheStretchersLatency) {
    auto frequencyNear = [](double hz) {
        return [hz](const std::vector<float> &w) { return std::fabs(velmor::test::frequency(w, kRate) - hz) < hz * 0.01; };
    };
    auto pitchUp = [](VpHandle t) { return BASS_FX_TempoSet(t, -100.0f, -1.0f, 12.0f) != 0; };
    const LiveChange changes[] = {
        {"pitch", 0, pitchUp, frequencyNear(880.0), 60},
        {"rate", 0, [](VpHandle t) { return BASS_FX_TempoSet(t, -100.0f, kRate * 1.5f, -100.0f) != 0; },
         frequencyNear(660.0), 60},
        {"tempo_and_pitch", 0, [](VpHandle t) { return BASS_FX_TempoSet(t, -30.0f, -1.0f, -12.0f) != 0; },
         frequencyNear(220.0), 60},
        {"volume", 0, [](VpHandle t) { return BASS_ChannelSetAttributes(t, -1, 25, -101) != 0; },
         [](const std::vector<float> &w) { return velmor::test::peak(w) < 0.2; }, 60},
        {"pitch_high_quality", 1, pitchUp, frequencyNear(880.0), 150},
    };
    for (const LiveChange &change : changes) {
        SCOPED_TRACE(change.name);
        WavSession session;
        ASSERT_TRUE(session.ok());
        const VpHandle tempo = BASS_FX_TempoCreate(decodingStream(velmor::test::sine(440.0, 1.2), "live.wav"), VP_FX_FREESOURCE);
        ASSERT_NE(tempo, 0u);
        ASSERT_TRUE(BASS_ChannelSetAttribute(tempo, VP_ATTRIB_TEMPO_QUALITY, static_cast<float>(change.quality)));
        ASSERT_TRUE(BASS_ChannelPlay(tempo, 0));
        ASSERT_TRUE(velmor::test::waitUntil([&] { return BASS_ChannelGetPosition(tempo) >= kBytesPerSecond / 2; }));
        const auto heardBefore = static_cast<int64_t>(BASS_ChannelGetPosition(tempo) / 4);
        ASSERT_TRUE(change.apply(tempo));
        // Measured from where the stream stood once the call returned: a busy machine may hold
        // this thread back between the call and the position, never the other way round.
        const auto heardAfter = static_cast<int64_t>(BASS_ChannelGetPosition(tempo) / 4);
        ASSERT_TRUE(velmor::test::waitUntil([&] { return BASS_ChannelIsActive(tempo) == VP_ACTIVE_STOPPED; }));
        const Audio heard = session.finish();

        const auto left = velmor::test::channel(heard, 0);
        // Where the call was made: after the frames the stream had played by then.
        const int64_t changeAt = velmor::test::frameAfterSound(left, kRate, heardAfter);
        const int64_t window = kRate / 50;
        int64_t shownAt = -1;
        for (int64_t at = velmor::test::frameAfterSound(left, kRate, heardBefore) - window; at + window <= static_cast<int64_t>(left.size());
             at += kRate / 1000) {
            if (change.shows(std::vector<float>(left.begin() + at, left.begin() + at + window))) {
                shownAt = at + window;
                break;
            }
        }
        ASSERT_GE(shownAt, 0);
        // Sound played unchanged after the call; a block the busy machine missed is no sound.
        const int64_t unchanged = shownAt > changeAt ? velmor::test::soundBetween(left, kRate, changeAt, shownAt) : 0;
        RecordProperty(std::string(change.name) + "_heard_after_ms", static_cast<int>(unchanged * 1000 / kRate));
        EXPECT_LE(unchanged, kRate * change.allowedMs / 1000) << "heard after " << unchanged * 1000 / kRate << " ms";
        BASS_StreamFree(tempo);
    }
}

TEST(TempoStreamTest, AChangeWhileHeardKeepsThePositionAndTheSoundWhole) {
    // The read-ahead made at normal speed is replaced from about one device period on: the
    // source goes on from the frame heard there, at half speed, with no part of it lost or
    // played twice and no click where the new sound comes in.
    WavSession session;
    ASSERT_TRUE(session.ok());
    const VpHandle source = decodingStream(velmor::test::sine(440.0, 1.2), "whole.wav");
    const uint64_t length = BASS_StreamGetLength(source);
    const VpHandle tempo = BASS_FX_TempoCreate(source, VP_FX_FREESOURCE);
    ASSERT_NE(tempo, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(tempo, 0));
    ASSERT_TRUE(velmor::test::waitUntil([&] { return BASS_ChannelGetPosition(tempo) >= kBytesPerSecond * 4 / 10; }));
    const double before = static_cast<double>(BASS_ChannelGetPosition(tempo)) / kBytesPerSecond;
    ASSERT_TRUE(BASS_FX_TempoSet(tempo, -50.0f, -1.0f, -100.0f));
    const double after = static_cast<double>(BASS_ChannelGetPosition(tempo)) / kBytesPerSecond;
    // The position goes on from where it stood: the sound kept is still reported as played.
    EXPECT_GE(after, before);
    ASSERT_TRUE(velmor::test::waitUntil([&] { return BASS_ChannelIsActive(tempo) == VP_ACTIVE_STOPPED; },
                                        std::chrono::seconds(20)));
    const uint64_t endPosition = BASS_ChannelGetPosition(tempo);
    const auto left = velmor::test::channel(session.finish(), 0);
    EXPECT_EQ(endPosition, length);

    // Source heard at normal speed up to the cut (between the two positions and a device
    // period after), the rest at half speed.
    const double heard = secondsWithSound(left);
    EXPECT_GE(heard, 1.2 + (1.2 - (after + 0.03)) - 0.02);
    EXPECT_LE(heard, 1.2 + (1.2 - before) + 0.02);
    const int64_t start = velmor::test::firstAbove(left, 0.01f);
    const int64_t end = velmor::test::lastAbove(left, 0.01f);
    ASSERT_GE(start, 0);
    EXPECT_LT(velmor::test::largestStep(left, start, end), 0.5 * 2 * M_PI * 440 / kRate * 1.5);
    BASS_StreamFree(tempo);
}

// Where a 20 ms window of `mono` from `from` on first holds `hz` (within 1 %): the window's end,
// or -1.
int64_t toneShownAfter(const std::vector<float> &mono, int64_t from, double hz) {
    const int64_t window = kRate / 50;
    for (int64_t at = std::max<int64_t>(0, from); at + window <= static_cast<int64_t>(mono.size()); at += kRate / 1000)
        if (std::fabs(velmor::test::frequency(std::vector<float>(mono.begin() + at, mono.begin() + at + window), kRate) - hz) < hz * 0.01)
            return at + window;
    return -1;
}

TEST(TempoStreamTest, ARampOfQuickStepsIsHeardToItsEndWithoutAClick) {
    // Fifty pitch steps 2 ms apart, as a brake makes them: steps that come quicker than a
    // replacement are gathered, and the last value is heard soon after the last step.
    WavSession session;
    ASSERT_TRUE(session.ok());
    const VpHandle tempo = BASS_FX_TempoCreate(decodingStream(velmor::test::sine(440.0, 1.2), "ramp.wav"), VP_FX_FREESOURCE);
    ASSERT_NE(tempo, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(tempo, 0));
    ASSERT_TRUE(velmor::test::waitUntil([&] { return BASS_ChannelGetPosition(tempo) >= kBytesPerSecond * 3 / 10; }));
    constexpr int kSteps = 50;
    for (int step = 1; step <= kSteps; ++step) {
        ASSERT_TRUE(BASS_FX_TempoSet(tempo, -100.0f, -1.0f, 12.0f * step / kSteps));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the pace of the ramp
    }
    const auto lastStep = static_cast<int64_t>(BASS_ChannelGetPosition(tempo) / 4);
    ASSERT_TRUE(velmor::test::waitUntil([&] { return BASS_ChannelIsActive(tempo) == VP_ACTIVE_STOPPED; }));
    const auto left = velmor::test::channel(session.finish(), 0);

    const int64_t changeAt = velmor::test::frameAfterSound(left, kRate, lastStep);
    const int64_t window = kRate / 50;
    const int64_t shownAt = toneShownAfter(left, changeAt - window, 880.0);
    ASSERT_GE(shownAt, 0);
    // A device period, the gathering gap (20 ms), the cross-fade, the window and the stretcher.
    EXPECT_LE(shownAt > changeAt ? velmor::test::soundBetween(left, kRate, changeAt, shownAt) : 0, kRate * 80 / 1000);
    const int64_t start = velmor::test::firstAbove(left, 0.01f);
    ASSERT_GE(start, 0);
    EXPECT_LT(velmor::test::largestStep(left, start, velmor::test::lastAbove(left, 0.01f)), 0.5 * 2 * M_PI * 880 / kRate * 1.5);
    BASS_StreamFree(tempo);
}

TEST(TempoStreamTest, SeekWhilePlayingGoesOnFromTheNewSourcePosition) {
    // A loop section starts over: the position moves back while the stream plays. (That the
    // restart fades in rather than clicks is checked offline, on the stretcher itself.)
    WavSession session;
    ASSERT_TRUE(session.ok());
    const VpHandle tempo = BASS_FX_TempoCreate(decodingStream(velmor::test::sine(440.0, 1.0), "loop.wav"), VP_FX_FREESOURCE);
    ASSERT_NE(tempo, 0u);
    ASSERT_TRUE(BASS_FX_TempoSet(tempo, -20.0f, -1.0f, -100.0f));
    ASSERT_TRUE(BASS_ChannelPlay(tempo, 0));
    ASSERT_TRUE(velmor::test::waitUntil([&] { return BASS_ChannelGetPosition(tempo) >= kBytesPerSecond * 4 / 10; }));
    ASSERT_TRUE(BASS_ChannelSetPosition(tempo, kBytesPerSecond / 10));
    EXPECT_LT(BASS_ChannelGetPosition(tempo), kBytesPerSecond * 2 / 10);
    ASSERT_TRUE(velmor::test::waitUntil([&] { return BASS_ChannelIsActive(tempo) == VP_ACTIVE_STOPPED; }));
    EXPECT_EQ(BASS_ChannelGetPosition(tempo), kBytesPerSecond);
    const Audio heard = session.finish();

    // About 0.4 s of source, then 0.9 s more, at 0.8 x speed.
    EXPECT_NEAR(secondsWithSound(velmor::test::channel(heard, 0)), 1.3 / 0.8, 0.1);
}

// Frames `channel` has played.
uint64_t framesAt(VpHandle channel) { return BASS_ChannelGetPosition(channel) / 4; }

// Where each pass of a section begins in `mono`: the section opens with an accent (twice the
// level of the rest), found in 2 ms windows. The stretcher may split an accent into pieces a few
// tens of milliseconds apart: a pass begins with the first after a quarter second without one.
std::vector<int64_t> accentsIn(const std::vector<float> &mono) {
    const int64_t window = kRate / 500;
    std::vector<int64_t> found;
    int64_t last = -kRate;
    for (int64_t at = 0; at + window <= static_cast<int64_t>(mono.size()); at += window / 2) {
        if (velmor::test::peak(std::vector<float>(mono.begin() + at, mono.begin() + at + window)) <= 0.375) continue;
        if (at - last > kRate / 4) found.push_back(at);
        last = at;
    }
    return found;
}

TEST(TempoStreamTest, AChangeJustBeforeALoopSeamIsHeardAtOnceAndEveryPassAfterItAtTheNewSpeed) {
    // The seam lies inside what the stream decoded ahead: that stretch is made again across the
    // seam, so the change is heard within a period and the stretcher's latency, every later pass
    // lasts the section at the new speed, and each pass is reported once.
    constexpr int64_t kFrom = kRate / 2, kTo = kRate;
    velmor::test::Audio song = velmor::test::sine(440.0, 3.0, kRate, 2, 0.25);
    for (int64_t f = kFrom; f < kFrom + kRate / 20; ++f)
        for (int c = 0; c < 2; ++c) song.samples[f * 2 + c] *= 2.0f;  // the accent
    // The device's frames, heard on the right only (the stream on the left).
    const auto level = virtualWavPath().parent_path() / "level.wav";
    velmor::test::Audio constant{kRate, 2, std::vector<float>(static_cast<size_t>(kRate) * 20 * 2, 0.25f)};
    ASSERT_TRUE(velmor::test::writeAudio(level, constant, velmor::test::FileFormat::WavFloat));

    WavSession session;
    ASSERT_TRUE(session.ok());
    const VpHandle reference = BASS_StreamCreateFile(0, level.c_str(), 0, 0, 0);
    ASSERT_NE(reference, 0u);
    ASSERT_TRUE(BASS_ChannelSetAttributes(reference, -1, -1, 100));
    const VpHandle tempo = BASS_FX_TempoCreate(decodingStream(song, "section.wav"), VP_FX_FREESOURCE);
    ASSERT_NE(tempo, 0u);
    ASSERT_TRUE(BASS_ChannelSetAttributes(tempo, -1, -1, -100));
    ASSERT_TRUE(VP_ChannelSetLoop(tempo, kFrom * 4, kTo * 4));
    static std::atomic<int> passes{0};
    passes = 0;
    ASSERT_NE(BASS_ChannelSetSync(tempo, VP_SYNC_LOOP, 0, [](VpHandle, VpHandle, uint32_t, void *) { ++passes; }, nullptr), 0u);
    ASSERT_TRUE(BASS_ChannelPlay(reference, 0));
    ASSERT_TRUE(BASS_ChannelPlay(tempo, 0));
    // 70-110 ms before the second seam, at the song's speed.
    ASSERT_TRUE(velmor::test::waitUntil([&] { return passes >= 1; }));
    ASSERT_TRUE(velmor::test::waitUntil([&] {
        const uint64_t at = framesAt(tempo);
        return at >= kTo - kRate * 110 / 1000 && at < kTo - kRate * 70 / 1000;
    }));
    ASSERT_TRUE(BASS_FX_TempoSet(tempo, -30.0f, -1.0f, 12.0f));
    const auto calledAt = static_cast<int64_t>(framesAt(reference));
    // Five passes more (0.714 s each), then a pause in the middle of a section.
    ASSERT_TRUE(velmor::test::waitUntil([&] { return framesAt(reference) >= static_cast<uint64_t>(calledAt + kRate * 4); }));
    ASSERT_TRUE(velmor::test::waitUntil([&] {
        const uint64_t at = framesAt(tempo);
        return at >= kFrom + kRate / 5 && at < kFrom + kRate * 3 / 10;
    }));
    ASSERT_TRUE(BASS_ChannelPause(tempo));
    const uint64_t pausedAt = framesAt(reference);
    ASSERT_TRUE(velmor::test::waitUntil([&] { return framesAt(reference) >= pausedAt + kRate / 10; }));
    const int reported = passes;
    const Audio heard = session.finish();
    const auto left = velmor::test::channel(heard, 0), right = velmor::test::channel(heard, 1);

    const int64_t changeAt = velmor::test::firstAbove(right, 0.1f) + calledAt;
    const int64_t window = kRate / 50;
    const int64_t shownAt = toneShownAfter(left, changeAt - window, 880.0);
    ASSERT_GE(shownAt, 0);
    const int64_t unchanged = shownAt > changeAt ? velmor::test::soundBetween(left, kRate, changeAt, shownAt) : 0;
    EXPECT_LE(unchanged, kRate * 60 / 1000) << "heard after " << unchanged * 1000 / kRate << " ms";

    const std::vector<int64_t> accents = accentsIn(left);
    EXPECT_EQ(reported, static_cast<int>(accents.size()) - 1) << "passes reported";
    // Nothing of the old sound after that, across the seam nor in any later pass.
    for (int64_t at = shownAt; at + window <= static_cast<int64_t>(left.size()); at += window) {
        const std::vector<float> piece(left.begin() + at, left.begin() + at + window);
        if (velmor::test::peak(piece) <= 0.1) continue;
        EXPECT_GT(velmor::test::frequency(piece, kRate), 440.0 * 1.5) << "at " << at * 1000 / kRate << " ms";
    }
    // The passes at the new speed: the stretcher places each accent within a few tens of
    // milliseconds of its time (where it finds the best overlap), so their mean is measured.
    std::vector<int64_t> after;
    for (const int64_t accent : accents)
        if (accent >= changeAt) after.push_back(accent);
    ASSERT_GE(after.size(), 5u);
    const double spans = static_cast<double>(after.size() - 1);
    EXPECT_NEAR(static_cast<double>(after.back() - after.front()) / kRate / spans, 0.5 / 0.7, 0.06 / spans);
    BASS_StreamFree(tempo);
    BASS_StreamFree(reference);
}

TEST(TempoStreamTest, FailedCreationLeavesTheSourceWithTheCaller) {
    // No device is initialised, so no playable channel can be made.
    const VpHandle source = decodingStream(velmor::test::sine(440.0, 0.5), "nodevice.wav");
    ASSERT_NE(source, 0u);
    EXPECT_EQ(BASS_FX_TempoCreate(source, VP_FX_FREESOURCE), 0u);
    EXPECT_NE(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_OK));
    VpChannelInfo info{};
    EXPECT_TRUE(BASS_ChannelGetInfo(source, &info));
    EXPECT_TRUE(BASS_StreamFree(source));
}

TEST(TempoStreamTest, SoundWithMoreChannelsThanTheStretcherTakesIsRefusedAndFreed) {
    // Made and refused many times: whatever the refused creation made is freed (the leak
    // checker of the sanitizer build sees what is not).
    const VpHandle source = decodingStream(velmor::test::sine(440.0, 0.1, 44100, 50), "fifty.wav");
    ASSERT_NE(source, 0u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(BASS_FX_TempoCreate(source, static_cast<uint32_t>(VP_STREAM_DECODE) | VP_FX_FREESOURCE), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_FORMAT));
    }
    EXPECT_TRUE(BASS_StreamFree(source));
    const VpHandle sixteen = decodingStream(velmor::test::sine(440.0, 0.1, 44100, 16), "sixteen.wav");
    EXPECT_EQ(BASS_FX_TempoCreate(sixteen, 0), 0u);
    EXPECT_TRUE(BASS_StreamFree(sixteen));
    // The most it takes, stretched and pitched.
    const VpHandle fifteen = decodingStream(velmor::test::sine(440.0, 0.1, 44100, 15), "fifteen.wav");
    const VpHandle tempo = BASS_FX_TempoCreate(fifteen, static_cast<uint32_t>(VP_STREAM_DECODE) | VP_FX_FREESOURCE);
    ASSERT_NE(tempo, 0u);
    ASSERT_TRUE(BASS_FX_TempoSet(tempo, -20.0f, -1.0f, 3.0f));
    EXPECT_GT(pullAll(tempo).frames(), 0);
    EXPECT_TRUE(BASS_StreamFree(tempo));
}

TEST(TempoStreamTest, RefusesWhatItCannotStretch) {
    WavSession session;
    ASSERT_TRUE(session.ok());
    const auto path = virtualWavPath().parent_path() / "playing.wav";
    ASSERT_TRUE(velmor::test::writeAudio(path, velmor::test::sine(440.0, 0.5), velmor::test::FileFormat::Wav16));
    const VpHandle playing = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
    ASSERT_NE(playing, 0u);
    EXPECT_EQ(BASS_FX_TempoCreate(playing, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_DECODE));

    const VpHandle freed = decodingStream(velmor::test::sine(440.0, 0.5), "freed.wav");
    ASSERT_TRUE(BASS_StreamFree(freed));
    EXPECT_EQ(BASS_FX_TempoCreate(freed, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_HANDLE));
    EXPECT_EQ(BASS_FX_TempoCreate(0, 0), 0u);

    // Tempo functions on a channel that is not a tempo stream.
    float value = 0.0f;
    EXPECT_FALSE(BASS_FX_TempoSet(playing, 10.0f, -1.0f, -100.0f));
    EXPECT_FALSE(BASS_FX_TempoGet(playing, &value, nullptr, nullptr));
    EXPECT_EQ(BASS_FX_TempoGetRateRatio(playing), 0.0f);
    EXPECT_EQ(BASS_FX_TempoGetSource(playing), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_HANDLE));

    const VpHandle tempo = BASS_FX_TempoCreate(decodingStream(velmor::test::sine(440.0, 0.5), "bad.wav"), VP_FX_FREESOURCE);
    ASSERT_NE(tempo, 0u);
    for (auto [t, r, p] : {std::tuple{-150.0f, -1.0f, -100.0f}, std::tuple{NAN, -1.0f, -100.0f},
                           std::tuple{-100.0f, -5.0f, -100.0f}, std::tuple{-100.0f, -1.0f, 99.0f}}) {
        EXPECT_FALSE(BASS_FX_TempoSet(tempo, t, r, p));
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));
    }
    // Keep markers keep; each value is read back as set.
    ASSERT_TRUE(BASS_FX_TempoSet(tempo, 10.0f, 22050.0f, -3.0f));
    ASSERT_TRUE(BASS_FX_TempoSet(tempo, -100.0f, -1.0f, -100.0f));
    float t = 0, r = 0, p = 0;
    ASSERT_TRUE(BASS_FX_TempoGet(tempo, &t, &r, &p));
    EXPECT_EQ(std::tuple(t, r, p), std::tuple(10.0f, 22050.0f, -3.0f));
    EXPECT_NEAR(BASS_FX_TempoGetRateRatio(tempo), 1.1f * 0.5f, 1e-6);
    BASS_StreamFree(tempo);
    BASS_StreamFree(playing);
}

}  // namespace
}  // namespace velmor::platform::fx::test

// File, memory and module channels; decoding channels and their data.
#include <gtest/gtest.h>

#include <cstring>

#include "harness.h"

namespace velmor::test {
namespace {

constexpr int kRate = 44100;
constexpr int kRampFrames = 8820;

// The ramp's value at a frame: every frame tells where it lies in the sound.
float rampAt(int frame) { return 0.9f * static_cast<float>(frame) / kRampFrames; }

class Streams : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session_.ok()); }
    void TearDown() override { EXPECT_EQ(VP_GetChannelCount(), 0u); }

    // A mono ramp of kRampFrames frames, written as a WAV file and opened as a decoding channel
    // (0 when either fails).
    VpHandle openRampDecoder() {
        Audio ramp;
        ramp.rate = kRate;
        ramp.channels = 1;
        for (int f = 0; f < kRampFrames; ++f) ramp.samples.push_back(rampAt(f));
        const auto path = dir_ / "ramp.wav";
        if (!writeAudio(path, ramp, FileFormat::Wav16)) return 0;
        return BASS_StreamCreateFile(0, path.c_str(), 0, 0, VP_STREAM_DECODE);
    }

    TempDir dir_;
    DeviceSession session_;
};

std::vector<float> decodeAll(VpHandle decoder, uint32_t channels) {
    std::vector<float> all, block(4096 * channels);
    for (;;) {
        const int64_t got = platform::readDecodingChannel(decoder, block.data(), 4096);
        if (got <= 0) break;
        all.insert(all.end(), block.begin(), block.begin() + got * channels);
    }
    return all;
}

TEST_F(Streams, WavFilePlaysAtItsFrequencyAndReportsItsFormat) {
    const auto path = dir_ / "tone.wav";
    ASSERT_TRUE(writeAudio(path, sine(440, 0.3, kRate, 2, 0.5), FileFormat::Wav16));
    const VpHandle stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0x20008);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    VpChannelInfo info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(stream, &info));
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.chans, 2u);
    EXPECT_EQ(info.ctype, static_cast<uint32_t>(VP_CTYPE_STREAM_WAV));
    EXPECT_EQ(BASS_StreamGetLength(stream), static_cast<uint64_t>(kRate * 3 / 10) * 4);
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(stream, BASS_StreamGetLength(stream)), 0.3, 1e-6);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(stream, 0.1f), 4410u * 4u);
    ASSERT_TRUE(playToEnd(stream));
    EXPECT_TRUE(BASS_StreamFree(stream));
    const Audio out = session_.finish();
    const int64_t start = firstAbove(channel(out, 0), 0.01f);
    ASSERT_GE(start, 0);
    EXPECT_NEAR(frequency(channel(out, 0, start, start + kRate / 4), kRate), 440.0, 0.5);
}

// A loop region read from a decoding channel: exact to the frame on both sides of every seam, the
// first 5 ms of each pass cross-faded with what follows the region's end, positions folded into
// the region, and the sound going on past it once the loop ends.
TEST_F(Streams, LoopRegionGoesRoundToTheFrameWithACrossFadeAtEachSeam) {
    constexpr int frames = kRampFrames;
    const VpHandle stream = openRampDecoder();
    ASSERT_NE(stream, 0u);
    const auto at = rampAt;
    constexpr int from = 1000, to = 3000, length = to - from, fade = kRate * 5 / 1000;

    ASSERT_TRUE(VP_ChannelSetLoop(stream, from * 2, to * 2));
    EXPECT_EQ(BASS_ChannelGetPosition(stream), uint64_t{from} * 2);
    std::vector<float> got(3 * length + 500);
    ASSERT_EQ(platform::readDecodingChannel(stream, got.data(), static_cast<int64_t>(got.size())), static_cast<int64_t>(got.size()));
    for (int i = 0; i < static_cast<int>(got.size()); ++i) {
        const int intoPass = i % length;
        float expected = at(from + intoPass);
        if (i >= length && intoPass < fade) {
            const float in = static_cast<float>(intoPass + 1) / (fade + 1);
            expected = expected * in + at(to + intoPass) * (1.0f - in);
        }
        ASSERT_NEAR(got[i], expected, 1e-4) << "frame " << i;
    }
    EXPECT_EQ(BASS_ChannelGetPosition(stream), uint64_t{from + 500} * 2);

    // The loop ends where it is heard; the sound then runs on through the region's end.
    ASSERT_TRUE(VP_ChannelSetLoop(stream, 0, 0));
    EXPECT_EQ(BASS_ChannelGetPosition(stream), uint64_t{from + 500} * 2);
    std::vector<float> rest(frames);
    EXPECT_EQ(platform::readDecodingChannel(stream, rest.data(), frames), frames - from - 500);
    EXPECT_NEAR(rest[to - from - 500 + 10], at(to + 10), 1e-4);

    // A region past the end cannot loop; one reaching beyond it ends where the sound does.
    EXPECT_FALSE(VP_ChannelSetLoop(stream, uint64_t{frames} * 2, uint64_t{frames + 10} * 2));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_POSITION));
    ASSERT_TRUE(VP_ChannelSetLoop(stream, uint64_t{frames - 1000} * 2, uint64_t{frames + 5000} * 2));
    std::vector<float> tail(1300);
    ASSERT_EQ(platform::readDecodingChannel(stream, tail.data(), 1300), 1300);
    EXPECT_NEAR(tail[999], at(frames - 1), 1e-4);
    EXPECT_NEAR(tail[1000 + fade + 10], at(frames - 1000 + fade + 10), 1e-4);
    EXPECT_TRUE(BASS_StreamFree(stream));
    EXPECT_FALSE(VP_ChannelSetLoop(stream, 0, 10));
}

// A decoding channel taken back to a frame of the timeline its reads counted, which runs on
// across the region's seams (as a stretcher over it counts): the reads go on from the frame it
// folds to, the same sound as before, seams and their cross-fades included.
TEST_F(Streams, LoopRegionTakenBackOnItsUnrolledTimelineGoesOnFromTheFoldedFrame) {
    const VpHandle stream = openRampDecoder();
    ASSERT_NE(stream, 0u);
    constexpr int from = 1000, to = 3000, length = to - from, back = length + 700;
    ASSERT_TRUE(VP_ChannelSetLoop(stream, from * 2, to * 2));
    std::vector<float> first(3 * length + 500);
    ASSERT_EQ(platform::readDecodingChannel(stream, first.data(), static_cast<int64_t>(first.size())),
              static_cast<int64_t>(first.size()));

    ASSERT_TRUE(platform::takeBackDecodingChannel(stream, from + back));
    EXPECT_EQ(BASS_ChannelGetPosition(stream), uint64_t{from + 700} * 2);
    std::vector<float> again(first.size() - back);
    ASSERT_EQ(platform::readDecodingChannel(stream, again.data(), static_cast<int64_t>(again.size())),
              static_cast<int64_t>(again.size()));
    for (size_t i = 0; i < again.size(); ++i) ASSERT_EQ(again[i], first[back + i]) << "frame " << i;

    // Not read since the move, or before it: refused, and the reads go on as they were.
    EXPECT_FALSE(platform::takeBackDecodingChannel(stream, from + first.size() + 1));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_POSITION));
    EXPECT_FALSE(platform::takeBackDecodingChannel(stream, from - 1));
    float next = 0;
    ASSERT_EQ(platform::readDecodingChannel(stream, &next, 1), 1);
    EXPECT_NEAR(next, rampAt(from + 500), 1e-4);
    EXPECT_TRUE(BASS_StreamFree(stream));
}

// An end mark on a decoding channel: the reads stop at the mark to the frame, the last 5 ms fading
// out, the position stands at the mark and the length is the file's; once the mark is taken away
// the sound goes on from there. A mark moved before what was read already cuts there.
TEST_F(Streams, EndMarkEndsTheDecodingChannelAtItsFrame) {
    constexpr int frames = kRampFrames;
    const VpHandle stream = openRampDecoder();
    ASSERT_NE(stream, 0u);
    const auto at = rampAt;
    constexpr int mark = 5000, fade = kRate * 5 / 1000;

    ASSERT_TRUE(VP_ChannelSetEnd(stream, mark * 2));
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, 1000 * 2));
    std::vector<float> got(frames);
    ASSERT_EQ(platform::readDecodingChannel(stream, got.data(), frames), mark - 1000);
    for (int i = 0; i < mark - 1000; ++i) {
        const int frame = 1000 + i;
        const float gain = frame < mark - fade ? 1.0f : static_cast<float>(mark - frame) / (fade + 1);
        ASSERT_NEAR(got[i], at(frame) * gain, 1e-4) << "frame " << frame;
    }
    EXPECT_EQ(platform::readDecodingChannel(stream, got.data(), 100), 0);
    EXPECT_EQ(BASS_ChannelGetPosition(stream), uint64_t{mark} * 2);
    EXPECT_EQ(BASS_StreamGetLength(stream), uint64_t{frames} * 2);

    // Taken away: the sound goes on from the mark to the file's end, unfaded.
    ASSERT_TRUE(VP_ChannelSetEnd(stream, 0));
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, mark * 2));
    ASSERT_EQ(platform::readDecodingChannel(stream, got.data(), frames), frames - mark);
    EXPECT_NEAR(got[10], at(mark + 10), 1e-4);

    // Set after the position moved: it applies from the next move.
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, 0));
    ASSERT_TRUE(VP_ChannelSetEnd(stream, 300 * 2));
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, 100 * 2));
    EXPECT_EQ(platform::readDecodingChannel(stream, got.data(), frames), 200);
    EXPECT_TRUE(BASS_StreamFree(stream));
    EXPECT_FALSE(VP_ChannelSetEnd(stream, 10));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_HANDLE));
}

// A played channel with an end mark: the output holds exactly the frames before the mark (the
// last 5 ms fading), VP_SYNC_END comes once, the position stands at the mark, and with the mark
// taken away a play goes on from there rather than from the start. Virtual outputs have no delay.
TEST_F(Streams, EndMarkStopsAPlayedChannelThereAndItGoesOnFromIt) {
    const VpHandle tone = makeTone(0.0, 2.0);  // a constant level: the end is where it drops
    ASSERT_NE(tone, 0u);
    constexpr int from = 4410, mark = 26460, fade = kRate * 5 / 1000;
    SyncCounter ends;
    ASSERT_NE(BASS_ChannelSetSync(tone, VP_SYNC_END, 0, &SyncCounter::proc, &ends), 0u);
    ASSERT_TRUE(VP_ChannelSetEnd(tone, uint64_t{mark} * 4));
    ASSERT_TRUE(BASS_ChannelSetPosition(tone, uint64_t{from} * 4));
    EXPECT_EQ(VP_ChannelGetOutputDelay(tone), 0.0f);
    ASSERT_TRUE(playToEnd(tone));
    ASSERT_TRUE(waitUntil([&] { return ends.calls.load() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(BASS_ChannelGetPosition(tone), uint64_t{mark} * 4);

    ASSERT_TRUE(VP_ChannelSetEnd(tone, 0));
    EXPECT_EQ(BASS_ChannelGetPosition(tone), uint64_t{mark} * 4);
    ASSERT_TRUE(BASS_ChannelPlay(tone, 0));
    EXPECT_GE(BASS_ChannelGetPosition(tone), uint64_t{mark} * 4);
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(tone) >= uint64_t{mark + 4410} * 4; },
                          std::chrono::seconds(5)));
    ASSERT_TRUE(BASS_ChannelStop(tone));
    EXPECT_TRUE(BASS_StreamFree(tone));
    const Audio out = session_.finish();
    const std::vector<float> left = channel(out, 0);
    const int64_t start = firstAbove(left, 0.25f);
    ASSERT_GE(start, 0);
    // Above half the level: all but the second half of the fade.
    int64_t end = start;
    while (end < static_cast<int64_t>(left.size()) && left[end] > 0.25f) ++end;
    EXPECT_NEAR(static_cast<double>(end - start), mark - from - fade / 2.0, 2.0);
    const int64_t again = firstAbove(left, 0.25f, end + 1);
    ASSERT_GT(again, end);
    EXPECT_GT(lastAbove(left, 0.25f) - again, kRate / 20);
}

// Where the left channel of a tone of level 0.5 crosses half its level, up and down.
std::vector<int64_t> halfLevelEdges(const Audio &out) {
    const std::vector<float> left = channel(out, 0);
    std::vector<int64_t> edges;
    for (size_t f = 1; f < left.size(); ++f)
        if ((left[f] > 0.25f) != (left[f - 1] > 0.25f)) edges.push_back(static_cast<int64_t>(f));
    return edges;
}

// From half way down the 5 ms fade at an end mark to the frame that ends it: the silence from
// the half-level edge to the next sound is the gap and this.
constexpr double kHalfEndFade = kRate * 5 / 1000 / 2.0;

// A start gap: a play asked for at once after the end is heard the gap after that end, to the
// frame, and a gap already passed starts at once.
TEST_F(Streams, StartGapBeginsTheNextPlayThatLongAfterTheEnd) {
    const VpHandle tone = makeTone(0.0, 2.0);
    ASSERT_NE(tone, 0u);
    constexpr int mark = 8820, gap = 13230;  // 0.2 s of sound, then 0.3 s of silence
    ASSERT_TRUE(VP_ChannelSetEnd(tone, uint64_t{mark} * 4));
    ASSERT_TRUE(BASS_ChannelSetPosition(tone, 0));
    ASSERT_TRUE(playToEnd(tone));
    ASSERT_TRUE(VP_ChannelSetStartGap(tone, static_cast<float>(gap) / kRate));
    ASSERT_TRUE(BASS_ChannelSetPosition(tone, 0));
    ASSERT_TRUE(playToEnd(tone));
    // Long after the end: the gap has passed and the sound starts when played.
    ASSERT_TRUE(waitUntil([start = std::chrono::steady_clock::now()] {
        return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(400);
    }, std::chrono::seconds(5)));
    ASSERT_TRUE(VP_ChannelSetStartGap(tone, 0.1f));
    ASSERT_TRUE(BASS_ChannelSetPosition(tone, 0));
    const uint64_t before = BASS_ChannelGetPosition(tone);
    ASSERT_TRUE(playToEnd(tone));
    EXPECT_EQ(before, 0u);
    EXPECT_FALSE(VP_ChannelSetStartGap(tone, -1.0f));
    EXPECT_TRUE(BASS_StreamFree(tone));

    const std::vector<int64_t> edges = halfLevelEdges(session_.finish());
    ASSERT_EQ(edges.size(), 6u);
    EXPECT_NEAR(static_cast<double>(edges[2] - edges[1]), gap + kHalfEndFade, 2.0);
    EXPECT_GT(edges[4] - edges[3], gap);
}

// A start gap counted from another channel's end (the next sound after the one before, which
// is freed meanwhile): the new channel's play is heard the gap after that end, to the frame.
TEST_F(Streams, StartGapAfterAnotherChannelBeginsItsPlayThatLongAfterThatEnd) {
    const VpHandle first = makeTone(0.0, 2.0);
    const VpHandle next = makeTone(0.0, 2.0);
    ASSERT_NE(first, 0u);
    ASSERT_NE(next, 0u);
    constexpr int mark = 8820, gap = 13230;
    ASSERT_TRUE(VP_ChannelSetEnd(first, uint64_t{mark} * 4));
    ASSERT_TRUE(VP_ChannelSetEnd(next, uint64_t{mark} * 4));
    ASSERT_TRUE(BASS_ChannelSetPosition(first, 0));
    ASSERT_TRUE(BASS_ChannelSetPosition(next, 0));
    ASSERT_TRUE(playToEnd(first));
    EXPECT_FALSE(VP_ChannelSetStartGapAfter(next, first, -1.0f));
    EXPECT_FALSE(VP_ChannelSetStartGapAfter(next, 0xDEAD, 0.1f));
    EXPECT_EQ(BASS_ErrorGetCode(), VP_ERROR_HANDLE);
    ASSERT_TRUE(VP_ChannelSetStartGapAfter(next, first, static_cast<float>(gap) / kRate));
    EXPECT_TRUE(BASS_StreamFree(first));
    ASSERT_TRUE(playToEnd(next));
    EXPECT_TRUE(BASS_StreamFree(next));

    const std::vector<int64_t> edges = halfLevelEdges(session_.finish());
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_NEAR(static_cast<double>(edges[2] - edges[1]), gap + kHalfEndFade, 2.0);
}

TEST_F(Streams, MemoryStreamReadsTheCallersImage) {
    const auto path = dir_ / "tone.wav";
    ASSERT_TRUE(writeAudio(path, sine(1000, 0.2, kRate, 1, 0.5), FileFormat::Wav16));
    const std::vector<uint8_t> image = readBytes(path);
    const VpHandle stream = BASS_StreamCreateFile(1, image.data(), 0, image.size(), VP_STREAM_DECODE);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    VpChannelInfo info{};
    BASS_ChannelGetInfo(stream, &info);
    EXPECT_EQ(info.chans, 1u);
    std::vector<int16_t> pcm(kRate / 5);
    EXPECT_EQ(BASS_ChannelGetData(stream, pcm.data(), static_cast<uint32_t>(pcm.size() * 2)), pcm.size() * 2);
    EXPECT_EQ(BASS_ChannelGetPosition(stream), pcm.size() * 2);
    EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<uint32_t>(VP_ACTIVE_PLAYING));
    EXPECT_EQ(BASS_ChannelGetData(stream, pcm.data(), 100), 0u);  // the end
    EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<uint32_t>(VP_ACTIVE_STOPPED));
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(Streams, DecodingChannelIsPulledNeverPlayed) {
    const VpHandle decoder = makeTone(440, 0.1, VP_STREAM_DECODE);
    ASSERT_NE(decoder, 0u);
    EXPECT_TRUE(platform::isDecodingChannel(decoder));
    EXPECT_FALSE(BASS_ChannelPlay(decoder, 0));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_DECODE));
    EXPECT_EQ(BASS_ChannelGetDevice(decoder), ~0u);
    SyncCounter ends;
    BASS_ChannelSetSync(decoder, VP_SYNC_END, 0, &SyncCounter::proc, &ends);
    float frames[2 * 100];
    EXPECT_EQ(platform::readDecodingChannel(decoder, frames, 100), 100);
    EXPECT_NEAR(frames[2 * 10], 0.5 * std::sin(2 * M_PI * 440 * 10 / kRate), 1e-6);
    int16_t pcm[2 * 100];
    EXPECT_EQ(BASS_ChannelGetData(decoder, pcm, sizeof pcm), sizeof pcm);
    EXPECT_NEAR(pcm[2 * 10], 32767 * 0.5 * std::sin(2 * M_PI * 440 * 110 / kRate), 1.0);
    EXPECT_EQ(BASS_ChannelGetPosition(decoder), 200u * 4u);
    ASSERT_TRUE(BASS_ChannelSetPosition(decoder, 4 * 4000));
    EXPECT_EQ(platform::readDecodingChannel(decoder, frames, 100), 100);
    EXPECT_NEAR(frames[0], 0.5 * std::sin(2 * M_PI * 440 * 4000 / kRate), 1e-6);
    std::vector<float> rest(2 * 10000);
    EXPECT_EQ(platform::readDecodingChannel(decoder, rest.data(), 10000), 4410 - 4100);
    EXPECT_TRUE(waitUntil([&] { return ends.calls.load() == 1; }));
    const VpHandle playable = makeTone(440, 0.1);
    EXPECT_FALSE(platform::isDecodingChannel(playable));
    EXPECT_EQ(platform::readDecodingChannel(playable, frames, 1), -1);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_DECODE));
    EXPECT_TRUE(platform::freeChannel(playable));
    EXPECT_TRUE(platform::freeChannel(decoder));
}

TEST_F(Streams, Mp3AccurateSeekLandsOnTheExactSample) {
    const auto path = dir_ / "sweep.mp3";
    Audio sweep = sine(300, 1.0, kRate, 2, 0.5);
    for (int64_t f = 0; f < sweep.frames(); ++f) {  // rising pitch: every position sounds different
        const double t = static_cast<double>(f) / kRate;
        sweep.samples[f * 2] = sweep.samples[f * 2 + 1] = static_cast<float>(0.5 * std::sin(2 * M_PI * (300 * t + 400 * t * t)));
    }
    ASSERT_TRUE(writeAudio(path, sweep, FileFormat::Mp3));
    const VpHandle whole = BASS_StreamCreateFile(0, path.c_str(), 0, 0, VP_STREAM_DECODE | VP_STREAM_ACCURATE);
    ASSERT_NE(whole, 0u) << BASS_ErrorGetCode();
    VpChannelInfo info{};
    BASS_ChannelGetInfo(whole, &info);
    EXPECT_EQ(info.ctype, static_cast<uint32_t>(VP_CTYPE_STREAM_MP3));
    const std::vector<float> reference = decodeAll(whole, 2);
    ASSERT_GT(reference.size(), 2u * 30000);
    for (const uint64_t target : {12345ull, 29999ull, 1ull}) {
        const VpHandle seeker = BASS_StreamCreateFile(0, path.c_str(), 0, 0, VP_STREAM_DECODE | VP_STREAM_ACCURATE);
        ASSERT_TRUE(BASS_ChannelSetPosition(seeker, target * 4));
        EXPECT_EQ(BASS_ChannelGetPosition(seeker), target * 4);
        float got[2 * 256];
        ASSERT_EQ(platform::readDecodingChannel(seeker, got, 256), 256);
        for (int i = 0; i < 512; ++i) ASSERT_NEAR(got[i], reference[target * 2 + i], 1e-4) << target << " " << i;
        BASS_StreamFree(seeker);
    }
    BASS_StreamFree(whole);
}

TEST_F(Streams, ModuleLoadsFromMemoryPlaysAndTakesModulePositions) {
    const std::vector<uint8_t> mod = tinyModule();
    const VpHandle music = BASS_MusicLoad(1, mod.data(), 0, static_cast<uint32_t>(mod.size()), 0x28008, 0);
    ASSERT_NE(music, 0u) << BASS_ErrorGetCode();
    VpChannelInfo info{};
    BASS_ChannelGetInfo(music, &info);
    EXPECT_EQ(info.ctype, static_cast<uint32_t>(VP_CTYPE_MUSIC_MOD));
    EXPECT_EQ(info.freq, 44100u);
    const uint64_t length = BASS_MusicGetLength(music, 1);
    ASSERT_NE(length, ~0ull);
    ASSERT_GT(length, 4u * 44100u);
    ASSERT_TRUE(BASS_ChannelPlay(music, 0));
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(music) > 4u * 8000u; }));
    ASSERT_TRUE(BASS_ChannelSetPosition(music, 0xFFFF0001u));  // module form: one second
    const uint64_t moved = BASS_ChannelGetPosition(music);
    EXPECT_GE(moved, 4u * 44100u);
    EXPECT_LT(moved, 4u * 44100u + 4u * 8000u);
    BASS_MusicFree(music);
    const Audio out = session_.finish();
    EXPECT_GT(peak(channel(out, 0)), 0.05);
}

TEST_F(Streams, TagsOfAFileWithoutTagsAreNotAvailable) {
    const auto path = dir_ / "plain.wav";
    ASSERT_TRUE(writeAudio(path, sine(440, 0.1), FileFormat::Wav16));
    const VpHandle stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, VP_STREAM_DECODE);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(BASS_StreamGetTags(stream, VP_TAG_ID3), nullptr);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_NOTAVAIL));
    BASS_StreamFree(stream);
}

}  // namespace
}  // namespace velmor::test

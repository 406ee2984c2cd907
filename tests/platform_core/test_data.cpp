// Levels, sample data and FFT data of what was played.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"

namespace velmor::test {
namespace {

// Every test here runs with a session on the null device open, and SetUp stops the test at once if
// it did not open.
class Data : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session_.ok()); }
    DeviceSession session_{kNullDevice};
};

TEST_F(Data, LevelIsThePeakOfWhatIsHeard) {
    // The channel volume scale is set to 1000 so that the later volume of 500 is exactly half.
    BASS_SetConfig(VP_CONFIG_MAXVOL, 1000);
    const VpHandle tone = makeTone(1000, 2.0, 0, 44100, 2, 1.0);
    EXPECT_EQ(BASS_ChannelGetLevel(tone), 0u);  // not playing yet
    ASSERT_TRUE(BASS_ChannelPlay(tone, 0));
    // Position is in bytes of 16-bit stereo (4 per frame), so this waits past 4410 frames, a tenth
    // of a second at 44100 Hz.
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(tone) > 4 * 4410; }));
    uint32_t level = BASS_ChannelGetLevel(tone);
    // The low 16 bits hold the left level and the high 16 bits the right; a full-scale sine peaks
    // near 32768 on each.
    EXPECT_NEAR(static_cast<double>(level & 0xFFFF), 32768, 200);
    EXPECT_NEAR(static_cast<double>(level >> 16), 32768, 200);
    // Half volume, panned left: the right side is silent, the left at half level.
    ASSERT_TRUE(BASS_ChannelSetAttributes(tone, -1, 500, -100));
    const uint64_t changed = BASS_ChannelGetPosition(tone);
    // The level is read again only after 2205 more frames (50 ms) have played past the attribute
    // change.
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(tone) > changed + 4 * 2205; }));
    level = BASS_ChannelGetLevel(tone);
    EXPECT_NEAR(static_cast<double>(level & 0xFFFF), 16384, 200);
    // A pan of -100 leaves the right side at exactly zero.
    EXPECT_EQ(level >> 16, 0u);
    BASS_StreamFree(tone);
}

TEST_F(Data, FftOfAFullScaleSinePeaksNearOneAtItsBin) {
    // 1033.59375 Hz sits on bin 48 of a 2048-point FFT at 44100 Hz.
    const double hz = 48.0 * 44100 / 2048;
    const VpHandle tone = makeTone(hz, 2.0, 0, 44100, 2, 1.0);
    ASSERT_TRUE(BASS_ChannelPlay(tone, 0));
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(tone) > 4 * 8192; }));
    // The bins start at -1 so any bin left unwritten would show; 1024 floats are the 4096 bytes
    // the call must report.
    std::vector<float> bins(1024, -1.0f);
    ASSERT_EQ(BASS_ChannelGetData(tone, bins.data(), VP_DATA_FFT2048), 4096u);
    const auto top = std::max_element(bins.begin(), bins.end());
    EXPECT_EQ(top - bins.begin(), 48);
    EXPECT_NEAR(*top, 1.0, 0.05);
    // Bin 200 is far from bin 48, so it shows how little energy lands outside the tone's bin.
    EXPECT_LT(bins[200], 0.01);
    BASS_StreamFree(tone);
}

TEST_F(Data, SampleDataIsTheLatestPlayedAndNotConsumed) {
    // A 0 Hz tone is a constant level, and 0.5 becomes 16384 in 16-bit data.
    const VpHandle level = makeTone(0, 2.0, 0, 44100, 2, 0.5);
    ASSERT_TRUE(BASS_ChannelPlay(level, 0));
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelGetPosition(level) > 4 * 4410; }));
    ASSERT_TRUE(BASS_ChannelPause(level));
    const uint64_t position = BASS_ChannelGetPosition(level);
    std::vector<int16_t> pcm(1024);
    // 2048 bytes are 1024 16-bit samples, or 512 stereo frames; reading them must not move the
    // position.
    ASSERT_EQ(BASS_ChannelGetData(level, pcm.data(), 2048), 2048u);
    EXPECT_EQ(BASS_ChannelGetPosition(level), position);
    // The level, then the pause's fade-out (5 ms), which was heard too.
    constexpr size_t kFade = 44100 * 5 / 1000 * 2;
    EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end() - kFade, [](int16_t v) { return v == 16384; }));
    // Read from the end backwards, the fade samples rise, so forwards they fall towards silence.
    EXPECT_TRUE(std::is_sorted(pcm.rbegin(), pcm.rbegin() + kFade));
    EXPECT_GT(pcm.back(), 0);
    EXPECT_LT(pcm.back(), 200);
    // A data request the channel does not recognise returns ~0 and sets VP_ERROR_ILLPARAM.
    EXPECT_EQ(BASS_ChannelGetData(level, pcm.data(), 0x80000007u), ~0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));
    BASS_StreamFree(level);
}

TEST_F(Data, DecodedSampleDataIsSixteenBitExactAndClamped) {
    struct Case {
        double level;
        int16_t expected;
    };
    // Halves round to the even neighbour.
    const Case cases[] = {{17191.0 / 32768, 17191}, {-1.0, -32768}, {1.0, 32767}, {1.5, 32767}, {-2.0, -32768},
                          {1.5 / 32768, 2}, {-2.5 / 32768, -2}};
    for (const Case &c : cases) {
        // More frames than one conversion block, so every block is checked.
        const VpHandle decoder = makeTone(0, 0.2, VP_STREAM_DECODE, 44100, 3, c.level);
        // 0.2 s at 44100 Hz is 8820 frames, times 3 channels is 26460 samples, each 2 bytes.
        std::vector<int16_t> pcm(44100 / 5 * 3);
        ASSERT_EQ(BASS_ChannelGetData(decoder, pcm.data(), static_cast<uint32_t>(pcm.size() * 2)), pcm.size() * 2);
        EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [&](int16_t v) { return v == c.expected; })) << c.level;
        BASS_StreamFree(decoder);
    }
}

TEST_F(Data, DecodingChannelFftConsumesWhatItAnalyses) {
    const VpHandle decoder = makeTone(48.0 * 44100 / 2048, 1.0, VP_STREAM_DECODE, 44100, 1, 1.0);
    std::vector<float> bins(1024);
    ASSERT_EQ(BASS_ChannelGetData(decoder, bins.data(), VP_DATA_FFT2048), 4096u);
    EXPECT_EQ(std::max_element(bins.begin(), bins.end()) - bins.begin(), 48);
    // The FFT took 2048 mono frames, and the position counts 2 bytes per frame, so it moved by
    // 4096 bytes.
    EXPECT_EQ(BASS_ChannelGetPosition(decoder), 2048u * 2u);
    BASS_StreamFree(decoder);
}

}  // namespace
}  // namespace velmor::test

// The nine channel effects, heard through decoding channels: each changes the sound the way
// its parameters say, bad parameter blocks are refused, and removing an effect gives back the
// dry sound exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "effect_render.h"
#include "harness.h"

namespace velmor::test {
namespace {

struct ChorusBlock { float wetDryMix, depth, feedback, frequency; int32_t waveform; float delay; int32_t phase; };
struct CompressorBlock { float gain, attack, release, threshold, ratio, predelay; };
struct DistortionBlock { float gain, edge, postEqCenter, postEqBandwidth, preLowpassCutoff; };
struct EchoBlock { float wetDryMix, feedback, leftDelay, rightDelay; int32_t panDelay; };
struct GargleBlock { uint32_t rateHz, waveShape; };
struct I3dl2Block {
    int32_t room, roomHf; float rolloff, decayTime, decayHfRatio; int32_t reflections; float reflectionsDelay;
    int32_t reverb; float reverbDelay, diffusion, density, hfReference;
};
struct ParamEqBlock { float center, bandwidth, gain; };
struct WavesReverbBlock { float inGain, reverbMix, reverbTime, highFreqRtRatio; };

constexpr float kQuantum = 2.0f / 32768.0f;  // what 16-bit sample data may be off by

class Effects : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session_.ok()); }
    DeviceSession session_{kNullDevice};
};

std::vector<float> impulseAt(size_t frame, double seconds, float level, uint32_t channels = 2, int only = -1) {
    std::vector<float> out = silenceOf(seconds, channels);
    for (uint32_t c = 0; c < channels; ++c)
        if (only < 0 || static_cast<uint32_t>(only) == c) out[frame * channels + c] = level;
    return out;
}

TEST_F(Effects, EchoRepeatsEachSideAfterItsDelayAtTheFeedbackLevel) {
    constexpr size_t kAt = 1000;
    struct Case {
        EchoBlock block;
        int only;  // the side the impulse is on, -1 both
        // frames after the impulse and the level expected there, per side
        std::vector<std::pair<size_t, float>> left, right;
    };
    const Case cases[] = {
        {{50, 50, 100, 150, 0}, -1, {{0, 0.4f}, {4410, 0.4f}, {8820, 0.2f}, {13230, 0.1f}},
         {{0, 0.4f}, {6615, 0.4f}, {13230, 0.2f}}},
        {{100, 25, 100, 150, 0}, -1, {{0, 0.0f}, {4410, 0.8f}, {8820, 0.2f}}, {{6615, 0.8f}, {13230, 0.2f}}},
        // Pan delay: the repeat crosses to the other side, after that side's delay.
        {{50, 50, 100, 150, 1}, 0, {{4410, 0.4f}, {4410 + 6615 + 4410, 0.1f}}, {{4410 + 6615, 0.2f}, {6615, 0.0f}}},
    };
    for (const Case &c : cases) {
        const auto out = throughEffect(impulseAt(kAt, 0.5, 0.8f, 2, c.only), 2, VP_FX_ECHO, &c.block);
        ASSERT_EQ(out.size(), static_cast<size_t>(0.5 * kEffectRate) * 2);
        for (const auto &[after, level] : c.left) EXPECT_NEAR(out[(kAt + after) * 2], level, kQuantum) << after;
        for (const auto &[after, level] : c.right) EXPECT_NEAR(out[(kAt + after) * 2 + 1], level, kQuantum) << after;
        // Nothing between the repeats.
        EXPECT_NEAR(out[(kAt + 2000) * 2], 0.0f, kQuantum);
    }
}

TEST_F(Effects, ParametricEqualizerRaisesItsBandAndLeavesTheRest) {
    const ParamEqBlock boost{1000, 12, 12};
    const auto ratio = [&](double hz) {
        const auto out = throughEffect(tone(hz, 1.0, 0.2), 2, VP_FX_PARAMEQ, &boost);
        const auto settled = side(out, 2, 0, kEffectRate / 2);
        return amplitudeAt(settled, hz) / 0.2;
    };
    const double atCentre = ratio(1000);
    EXPECT_GE(atCentre, 3.5);
    EXPECT_LE(atCentre, 4.5);
    EXPECT_NEAR(20 * std::log10(ratio(100)), 0.0, 1.0);
    // A cut lowers the band by as much.
    const ParamEqBlock cut{1000, 12, -12};
    const auto out = throughEffect(tone(1000, 1.0, 0.4), 2, VP_FX_PARAMEQ, &cut);
    EXPECT_NEAR(amplitudeAt(side(out, 2, 1, kEffectRate / 2), 1000) / 0.4, 1.0 / 3.98, 0.03);
}

TEST_F(Effects, CompressorReducesTheLevelAboveTheThresholdByTheRatio) {
    const CompressorBlock block{0, 10, 200, -20, 4, 0};
    struct Case {
        double amplitude, expectedDb;
    };
    // -6 dB is 14 dB over: 3.5 dB over after a ratio of 4. -26 dB is under and stays.
    const Case cases[] = {{0.5, -16.5}, {0.05, 20 * std::log10(0.05)}};
    for (const Case &c : cases) {
        const auto out = throughEffect(tone(1000, 1.0, c.amplitude), 2, VP_FX_COMPRESSOR, &block);
        // Well after the attack time (10 ms): the settled level.
        const double settled = peak(side(out, 2, 0, kEffectRate / 2));
        EXPECT_NEAR(20 * std::log10(settled), c.expectedDb, 0.5) << c.amplitude;
    }
    // The first millisecond, before the attack has acted, is still loud.
    const auto out = throughEffect(tone(1000, 0.2, 0.5), 2, VP_FX_COMPRESSOR, &block);
    EXPECT_GT(peak(side(out, 2, 0, 0, kEffectRate / 1000)), 0.4);
}

TEST_F(Effects, DistortionAddsHarmonics) {
    const DistortionBlock block{0, 60, 2400, 2400, 8000};
    const auto out = throughEffect(tone(1000, 0.5, 0.5), 2, VP_FX_DISTORTION, &block);
    const auto settled = side(out, 2, 0, kEffectRate / 10);
    const double fundamental = amplitudeAt(settled, 1000);
    EXPECT_GT(amplitudeAt(settled, 3000) / fundamental, 0.05);
    EXPECT_GT(amplitudeAt(settled, 5000) / fundamental, 0.01);
    // The input itself has none.
    EXPECT_LT(amplitudeAt(side(tone(1000, 0.5, 0.5), 2, 0), 3000), 1e-4);
}

TEST_F(Effects, GargleModulatesTheAmplitudeAtItsRate) {
    const std::vector<float> level(kEffectRate * 2, 0.5f);  // one second of a constant level
    for (uint32_t shape : {0u, 1u}) {
        const GargleBlock block{20, shape};
        const auto out = side(throughEffect(level, 2, VP_FX_GARGLE, &block), 2, 0);
        // Count the silent stretches: one per cycle.
        int silences = 0;
        bool quiet = false;
        for (float v : out) {
            const bool now = v < 0.01f;
            if (now && !quiet) ++silences;
            quiet = now;
        }
        EXPECT_NEAR(silences, 20, 1) << shape;
        const auto loud = std::count_if(out.begin(), out.end(), [](float v) { return v > 0.25f; });
        // Triangle: above half for half the time; square: on for half the time.
        EXPECT_NEAR(static_cast<double>(loud) / out.size(), 0.5, 0.02) << shape;
        EXPECT_NEAR(peak(out), 0.5, 0.01);
    }
}

// Delays (ms) of each repeat of an impulse train through a fully wet chorus or flanger.
std::vector<double> sweptDelays(uint32_t type, const ChorusBlock &block) {
    constexpr size_t kSpacing = kEffectRate / 50;  // 20 ms, longer than any delay
    std::vector<float> input = silenceOf(1.0, 1);
    for (size_t at = 0; at < input.size(); at += kSpacing) input[at] = 0.8f;
    const auto out = throughEffect(input, 1, type, &block);
    std::vector<double> delays;
    for (size_t at = 0; at + kSpacing <= out.size(); at += kSpacing) {
        double weight = 0, moment = 0;
        for (size_t i = at; i < at + kSpacing; ++i) {
            weight += std::fabs(out[i]);
            moment += std::fabs(out[i]) * static_cast<double>(i - at);
        }
        if (weight > 0) delays.push_back(moment / weight * 1000.0 / kEffectRate);
    }
    return delays;
}

TEST_F(Effects, ChorusAndFlangerSweepTheirDelay) {
    struct Case {
        uint32_t type;
        ChorusBlock block;
        double shortest, longest;  // ms
    };
    // The sweep reaches 5 ms (chorus) or 2 ms (flanger) each way around the centre at full depth.
    const Case cases[] = {
        {VP_FX_CHORUS, {100, 100, 0, 1, 0, 2, 2}, 2, 12},
        {VP_FX_CHORUS, {100, 40, 0, 2, 1, 0, 2}, 0, 4},
        {VP_FX_FLANGER, {100, 100, 0, 1, 0, 1, 2}, 1, 5},
    };
    for (const Case &c : cases) {
        const auto delays = sweptDelays(c.type, c.block);
        ASSERT_GT(delays.size(), 45u);
        const auto [low, high] = std::minmax_element(delays.begin(), delays.end());
        EXPECT_NEAR(*low, c.shortest, 0.4) << c.type;
        EXPECT_NEAR(*high, c.longest, 0.4) << c.type;
    }
}

TEST_F(Effects, ReverbTailsDecayInTheSetTime) {
    const auto burst = joined(tone(300, 0.1, 0.5), silenceOf(3.0));
    const size_t tail = static_cast<size_t>(0.12 * kEffectRate);
    for (float seconds : {0.5f, 1.5f}) {
        const WavesReverbBlock waves{0, 0, seconds * 1000, 0.5f};
        const auto out = throughEffect(burst, 2, VP_FX_REVERB, &waves);
        EXPECT_NEAR(decaySeconds(side(out, 2, 0), tail), seconds, 0.2 * seconds) << "waves " << seconds;

        const I3dl2Block room{-500, -100, 0, seconds, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000};
        const auto roomOut = throughEffect(burst, 2, VP_FX_I3DL2REVERB, &room);
        EXPECT_NEAR(decaySeconds(side(roomOut, 2, 1), tail), seconds, 0.2 * seconds) << "room " << seconds;
    }
}

TEST_F(Effects, DefaultsAreReadBackAndIllegalBlocksChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        uint32_t type;
        std::vector<float> defaults;           // the block as floats (integers compared by value below)
        std::vector<std::vector<uint8_t>> bad; // blocks that must be refused
    };
    const auto bytes = [](const auto &block) {
        std::vector<uint8_t> out(sizeof block);
        std::memcpy(out.data(), &block, sizeof block);
        return out;
    };
    const std::vector<std::pair<uint32_t, std::vector<std::vector<uint8_t>>>> refused = {
        {VP_FX_CHORUS, {bytes(ChorusBlock{nan, 10, 25, 1.1f, 1, 16, 3}), bytes(ChorusBlock{50, 10, 25, 1.1f, 1, 21, 3}),
                        bytes(ChorusBlock{50, 10, 25, 1.1f, 2, 16, 3}), bytes(ChorusBlock{50, 10, 25, 1.1f, 1, 16, 5})}},
        {VP_FX_COMPRESSOR, {bytes(CompressorBlock{0, 0.001f, 200, -20, 3, 4}), bytes(CompressorBlock{0, 10, 200, 1, 3, 4}),
                            bytes(CompressorBlock{0, 10, 200, -20, inf, 4})}},
        {VP_FX_DISTORTION, {bytes(DistortionBlock{1, 15, 2400, 2400, 8000}), bytes(DistortionBlock{-18, 15, 99, 2400, 8000})}},
        {VP_FX_ECHO, {bytes(EchoBlock{50, 50, 0.5f, 500, 0}), bytes(EchoBlock{50, 101, 500, 500, 0}),
                      bytes(EchoBlock{50, 50, 500, -inf, 0})}},
        {VP_FX_FLANGER, {bytes(ChorusBlock{50, 100, -50, 0.25f, 1, 4.5f, 2}), bytes(ChorusBlock{50, 100, -100, 0.25f, 1, 2, 2})}},
        {VP_FX_GARGLE, {bytes(GargleBlock{0, 0}), bytes(GargleBlock{1001, 0}), bytes(GargleBlock{20, 2})}},
        {VP_FX_I3DL2REVERB, {bytes(I3dl2Block{1, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000}),
                             bytes(I3dl2Block{-1000, -100, 0, 0.05f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000}),
                             bytes(I3dl2Block{-1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, nan})}},
        {VP_FX_PARAMEQ, {bytes(ParamEqBlock{79, 12, 0}), bytes(ParamEqBlock{16001, 12, 0}), bytes(ParamEqBlock{1000, 37, 0}),
                         bytes(ParamEqBlock{1000, 12, 15.5f}), bytes(ParamEqBlock{nan, 12, 0})}},
        {VP_FX_REVERB, {bytes(WavesReverbBlock{0.5f, 0, 1000, 0.001f}), bytes(WavesReverbBlock{0, 0, 3001, 0.001f}),
                        bytes(WavesReverbBlock{0, 0, 1000, 1.0f})}},
    };
    const std::vector<std::vector<uint8_t>> defaults = {
        bytes(ChorusBlock{50, 10, 25, 1.1f, 1, 16, 3}),
        bytes(CompressorBlock{0, 10, 200, -20, 3, 4}),
        bytes(DistortionBlock{-18, 15, 2400, 2400, 8000}),
        bytes(EchoBlock{50, 50, 500, 500, 0}),
        bytes(ChorusBlock{50, 100, -50, 0.25f, 1, 2, 2}),
        bytes(GargleBlock{20, 0}),
        bytes(I3dl2Block{-1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000}),
        bytes(ParamEqBlock{8000, 12, 0}),
        bytes(WavesReverbBlock{0, 0, 1000, 0.001f}),
    };
    const VpHandle decoder = makeTone(440, 1.0, VP_STREAM_DECODE);
    for (const auto &[type, blocks] : refused) {
        const VpHandle fx = BASS_ChannelSetFX(decoder, type, 0);
        ASSERT_NE(fx, 0u) << type;
        std::vector<uint8_t> read(64, 0xEE);
        ASSERT_TRUE(BASS_FXGetParameters(fx, read.data()));
        read.resize(defaults[type].size());
        EXPECT_EQ(read, defaults[type]) << type;
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_FALSE(BASS_FXSetParameters(fx, blocks[i].data())) << type << " block " << i;
            EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));
            std::vector<uint8_t> after(defaults[type].size());
            ASSERT_TRUE(BASS_FXGetParameters(fx, after.data()));
            EXPECT_EQ(after, defaults[type]) << type << " block " << i;
        }
        // A legal block is kept as given.
        ASSERT_TRUE(BASS_FXSetParameters(fx, defaults[type].data()));
    }
    BASS_StreamFree(decoder);
}

TEST_F(Effects, HandlesTypesAndPointersAreChecked) {
    const VpHandle decoder = makeTone(440, 1.0, VP_STREAM_DECODE);
    const VpHandle other = makeTone(440, 1.0, VP_STREAM_DECODE);
    EXPECT_EQ(BASS_ChannelSetFX(decoder, 9, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLTYPE));
    EXPECT_EQ(BASS_ChannelSetFX(0xFFFFFF, VP_FX_ECHO, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_HANDLE));
    const VpHandle fx = BASS_ChannelSetFX(decoder, VP_FX_ECHO, 0);
    ASSERT_NE(fx, 0u);
    EXPECT_FALSE(BASS_FXSetParameters(fx, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));
    EXPECT_FALSE(BASS_FXGetParameters(fx, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_ILLPARAM));
    EXPECT_FALSE(BASS_ChannelRemoveFX(other, fx));  // not that channel's effect
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_HANDLE));
    EXPECT_FALSE(BASS_ChannelRemoveFX(decoder, 0));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_HANDLE));
    EXPECT_TRUE(BASS_ChannelRemoveFX(decoder, fx));
    EXPECT_FALSE(BASS_ChannelRemoveFX(decoder, fx));
    EchoBlock block{};
    EXPECT_FALSE(BASS_FXGetParameters(fx, &block));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_HANDLE));
    // An effect of a freed channel is gone with it.
    const VpHandle kept = BASS_ChannelSetFX(other, VP_FX_GARGLE, 0);
    ASSERT_NE(kept, 0u);
    BASS_StreamFree(other);
    EXPECT_FALSE(BASS_FXGetParameters(kept, &block));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<uint32_t>(VP_ERROR_HANDLE));
    BASS_StreamFree(decoder);
}

TEST_F(Effects, RemovingTheEffectsGivesBackTheDrySoundExactly) {
    const auto input = tone(440, 1.0, 0.5);
    const VpHandle wet = makeDecoder(input, 2);
    const VpHandle dry = makeDecoder(input, 2);
    std::vector<VpHandle> effects;
    for (uint32_t type = 0; type < 9; ++type) effects.push_back(BASS_ChannelSetFX(wet, type, 0));
    const auto processed = drain(wet, 2, 4410);
    EXPECT_NE(processed, drain(dry, 2, 4410));
    for (VpHandle fx : effects) ASSERT_TRUE(BASS_ChannelRemoveFX(wet, fx));
    EXPECT_EQ(drain(wet, 2), drain(dry, 2));
    BASS_StreamFree(wet);
    BASS_StreamFree(dry);
}

TEST_F(Effects, AParameterChangeGlidesWithoutAClick) {
    // A tone under the compressor's threshold, its gain after compression raised by 20 dB
    // mid-way: a jump would step by up to 0.45 at once, a glide never beyond the louder
    // tone's own steepest step (2 pi f / rate * 0.5 = 0.071).
    const VpHandle decoder = makeDecoder(tone(1000, 0.4, 0.05), 2);
    const VpHandle fx = BASS_ChannelSetFX(decoder, VP_FX_COMPRESSOR, 0);
    CompressorBlock block{0, 10, 200, -20, 3, 0};
    ASSERT_TRUE(BASS_FXSetParameters(fx, &block));
    auto out = drain(decoder, 2, kEffectRate / 5 + 17);
    block.gain = 20;
    ASSERT_TRUE(BASS_FXSetParameters(fx, &block));
    out = joined(out, drain(decoder, 2));
    const auto left = side(out, 2, 0);
    EXPECT_LT(largestStep(left), 0.075);
    EXPECT_NEAR(peak(side(out, 2, 0, kEffectRate * 3 / 10)), 0.5, 0.01);
    BASS_StreamFree(decoder);
}

TEST_F(Effects, HigherPriorityRunsFirstThenOrderOfAttachment) {
    // A steady level through a square gargle (20 Hz: on for 25 ms, off for 25 ms) and a fully
    // wet echo of 12.5 ms: gargle first, the on-stretches come out 12.5 ms late; echo first,
    // the gargle's own timing shows.
    const std::vector<float> level(kEffectRate / 2, 0.5f);
    const EchoBlock echo{100, 0, 12.5f, 12.5f, 0};
    const GargleBlock gargle{20, 1};
    struct Case {
        int32_t echoPriority, garglePriority;
        bool echoFirst;  // attached first
        bool garglesLate;
    };
    const Case cases[] = {{0, 1, true, true}, {1, 0, false, false}, {0, 0, false, true}, {0, 0, true, false}};
    for (const Case &c : cases) {
        const VpHandle decoder = makeDecoder(level, 1);
        VpHandle e = 0, g = 0;
        if (c.echoFirst) e = BASS_ChannelSetFX(decoder, VP_FX_ECHO, c.echoPriority);
        g = BASS_ChannelSetFX(decoder, VP_FX_GARGLE, c.garglePriority);
        if (!c.echoFirst) e = BASS_ChannelSetFX(decoder, VP_FX_ECHO, c.echoPriority);
        ASSERT_TRUE(BASS_FXSetParameters(e, &echo));
        ASSERT_TRUE(BASS_FXSetParameters(g, &gargle));
        const auto out = drain(decoder, 1);
        // The gargle's second on-stretch is 50..75 ms, or 62.5..87.5 ms when it comes late.
        const size_t onTime = kEffectRate * 55 / 1000, lateTime = kEffectRate * 80 / 1000;
        EXPECT_NEAR(out[onTime], c.garglesLate ? 0.0f : 0.5f, kQuantum) << c.echoPriority << c.garglePriority;
        EXPECT_NEAR(out[lateTime], c.garglesLate ? 0.5f : 0.0f, kQuantum) << c.echoPriority << c.garglePriority;
        BASS_StreamFree(decoder);
    }
}

}  // namespace
}  // namespace velmor::test

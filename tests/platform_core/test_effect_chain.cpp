// The chain with every effect on, fed loud noise and then a long silence: nothing it gives out
// is NaN, infinite or denormal. Equalizer bands in a row, which the chain runs together, give
// exactly what they give one after another.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include "denormals.h"
#include "effect_chain.h"

namespace velmor::platform::dsp {
namespace {

TEST(EffectChain, SilenceAfterLoudInputStaysCleanInEveryEffect) {
    constexpr uint32_t kRate = 44100, kChannels = 2, kBlock = 512;
    EffectChain chain;
    uint32_t handle = 1;
    for (uint32_t type = 0; type < kEffectTypes; ++type) chain.attach(handle++, type, 0, makeEffect(type, kRate, kChannels));
    // The loudest settings the ranges allow where they feed back.
    const EchoParams echo{100, 90, 1, 1, 1};
    const ModulationParams flanger{100, 100, 99, 10, 0, 0, 0};
    bool accepted = false;
    ASSERT_TRUE(chain.setParameters(4, &echo, &accepted) && accepted);
    ASSERT_TRUE(chain.setParameters(5, &flanger, &accepted) && accepted);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-4.0f, 4.0f);
    std::vector<float> block(kBlock * kChannels);
    size_t bad = 0, denormal = 0;
    for (uint32_t n = 0; n < 30 * kRate / kBlock; ++n) {
        const bool loud = n < kRate / kBlock;  // the first second
        for (float &v : block) v = loud ? noise(random) : 0.0f;
        chain.process(block.data(), kBlock);
        for (float v : block) {
            if (!std::isfinite(v)) ++bad;
            if (v != 0.0f && std::fabs(v) < FLT_MIN) ++denormal;
        }
    }
    EXPECT_EQ(bad, 0u);
    EXPECT_EQ(denormal, 0u);
}

TEST(EffectChain, BandsInARowSoundExactlyAsOneAfterAnother) {
    constexpr uint32_t kRate = 44100, kBlock = 300, kBands = 70;  // more bands than one run holds
    for (const uint32_t channels : {1u, 2u}) {
        SCOPED_TRACE(channels);
        EffectChain chain;
        std::vector<std::unique_ptr<Effect>> alone;
        auto bandParams = [](uint32_t band, float shift) {
            return ParamEqParams{80.0f * std::pow(1.07f, static_cast<float>(band)) * shift, 6.0f + band % 5,
                                 band % 2 ? 9.0f : -9.0f};
        };
        auto setBoth = [&](uint32_t band, const ParamEqParams &p) {
            bool accepted = false;
            ASSERT_TRUE(chain.setParameters(band + 1, &p, &accepted) && accepted);
            ASSERT_TRUE(alone[band]->setParameters(&p));
        };
        for (uint32_t band = 0; band < kBands; ++band) {
            chain.attach(band + 1, kParamEq, 0, makeEffect(kParamEq, kRate, channels));
            alone.push_back(makeEffect(kParamEq, kRate, channels));
            setBoth(band, bandParams(band, 1.0f));
        }
        // An echo between two runs of bands.
        chain.attach(1000, kEcho, 0, makeEffect(kEcho, kRate, channels));
        chain.attach(1001, kParamEq, 0, makeEffect(kParamEq, kRate, channels));
        auto echo = makeEffect(kEcho, kRate, channels);
        auto last = makeEffect(kParamEq, kRate, channels);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        std::vector<float> together(kBlock * channels), apart(kBlock * channels);
        for (uint32_t n = 0; n < 40; ++n) {
            // Some bands glide to new settings now and then, in the middle of the row and at its ends.
            if (n % 10 == 5)
                for (const uint32_t band : {0u, 1u, 33u, kBands - 1}) setBoth(band, bandParams(band, 1.0f + 0.01f * n));
            for (float &v : together) v = noise(random);
            apart = together;
            chain.process(together.data(), kBlock);
            FlushDenormals flush;
            for (auto &band : alone) band->process(apart.data(), kBlock);
            echo->process(apart.data(), kBlock);
            last->process(apart.data(), kBlock);
            ASSERT_EQ(together, apart) << "block " << n;
        }
    }
}

}  // namespace
}  // namespace velmor::platform::dsp
